// The worker's use of the tag copier. A file of its own: the tag-kind names of the tag copier
// and of the output-file operations cannot meet in one file.
#include "analysis/tagcopy.h"
#include "batch/batchworker.h"

void BatchWorker::appendSourceId3v1(const QString &source, const QString &output)
{
    // A source without an ID3v1 tag simply gives nothing to append.
    CopyTags(source, output, TagKind::Id3v1);
}

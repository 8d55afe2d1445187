// The encoder and validator this build uses. SONIVEX_BUNDLE_TOOLS comes from the build
// configuration and is set for this file only, so switching it rebuilds nothing else.
#include "shell/tools.h"

#if SONIVEX_BUNDLE_TOOLS
BuiltInTools ThisBuildsTools()
{
    return {ToolSource::Carried, EncoderPayloadData, ValidatorPayloadData};
}
#else
BuiltInTools ThisBuildsTools()
{
    return {ToolSource::System, PayloadData{}, PayloadData{}};
}
#endif

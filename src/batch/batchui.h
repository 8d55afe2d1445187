#pragma once

// The questions a running batch asks the user. The batch worker calls them on its own thread and
// blocks until the answer is there; the window layer implements them with dialogs (marshalled to
// the main thread), tests with scripted answers.

#include "platform/texttable.h"

#include <QString>

// Answers of the overwrite question.
enum class OverwriteAnswer : int {
    Closed = -1,    // the window's close box or Escape
    Keep = 0,       // keep the existing file (also when the countdown runs out)
    Replace = 1,
    ReplaceAll = 2, // replace this and every further existing file of this batch
    KeepAll = 3,    // keep this and every further existing file of this batch
};

// What the overwrite question shows: texts, the existing file, and four buttons with tooltips.
struct OverwriteRequest
{
    QString title;
    QString heading;  // shown followed by ":"
    QString question;
    QString path;     // the existing file; its folder and name are shown apart
    QString replaceText, replaceTip;
    QString keepText, keepTip;
    QString replaceAllText, replaceAllTip;
    QString keepAllText, keepAllTip;
};

// The batch's overwrite question for the existing file `path`, with the program's texts.
inline OverwriteRequest MakeOverwriteRequest(const TextTable &texts, const QString &path)
{
    OverwriteRequest request;
    request.title = texts.text(TextId::QuestionTitle);
    request.heading = texts.text(TextId::FileExistsHeading);
    request.question = texts.text(TextId::ReplaceFileQuestion);
    request.path = path;
    request.replaceText = texts.text(TextId::ReplaceButton);
    request.replaceTip = texts.text(TextId::ReplaceTip);
    request.replaceAllText = texts.text(TextId::ReplaceAllButton);
    request.replaceAllTip = texts.text(TextId::ReplaceAllTip);
    request.keepText = texts.text(TextId::KeepButton);
    request.keepTip = texts.text(TextId::KeepTip);
    request.keepAllText = texts.text(TextId::KeepAllButton);
    request.keepAllTip = texts.text(TextId::KeepAllTip);
    return request;
}

class BatchUi
{
public:
    virtual ~BatchUi() = default;

    // Asks whether the existing file of `request` shall be replaced; modal over the progress
    // window. Left alone it answers Keep after its countdown.
    virtual OverwriteAnswer askOverwrite(const OverwriteRequest &request) = 0;

    // A yes/no question with the question icon; true for yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
};

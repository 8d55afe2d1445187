#pragma once

#include "platform/texttable.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The program's information text (name, version, description, components, addresses) from the
// information table, lines ending in CR LF.
QString ProgramInformationText(const InfoTable &info);

// A modal window with the information text in a read-only, scrolling text box and an OK button.
class InformationWindow : public QDialog
{
    Q_OBJECT
public:
    InformationWindow(const TextTable &texts, const InfoTable &info, QWidget *owner = nullptr);

    QPlainTextEdit *textBox() const { return m_text; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeContents();

    double m_scale = 1.0;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_ok = nullptr;
};

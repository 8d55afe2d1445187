#pragma once

#include <QLabel>
#include <QString>

// A one-line label that shortens its text with an ellipsis when it does not fit, at the end or
// in the middle (paths: the start and the name stay readable). A shortened text shows in full
// as the tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    Qt::TextElideMode m_mode;
    QString m_text;
};

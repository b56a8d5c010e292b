#pragma once

#include <QLineEdit>
#include <QString>

// A single-line text field. Enter submits nothing.
class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    TEdit(QWidget *parent, const QFont &font);

    QString Text() const { return text(); }
    void setText(const QString &text) { QLineEdit::setText(text); }

    bool Visible() const { return !isHidden(); }
};

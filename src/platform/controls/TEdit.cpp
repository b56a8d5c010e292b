#include "platform/controls/TEdit.h"

#include <limits>

TEdit::TEdit(QWidget *parent, const QFont &font) : QLineEdit(parent)
{
    setFont(font);
    // The player's text is read as a whole; no completions, no limit.
    setMaxLength(std::numeric_limits<int>::max());
}

#pragma once

class QWidget;

// Lets assistive technology read the window's own kinds of controls: the
// readouts by their text, in the order they stand on screen, the gauge
// and the bar graph by name and value. Installed once per application.
namespace Accessibility {

void install();

// Announces a message that has just appeared in the label, as a screen
// reader announces a notification; an empty label announces nothing.
void announce(QWidget *label);

} // namespace Accessibility

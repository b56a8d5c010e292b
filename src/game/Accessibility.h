#pragma once

// Lets assistive technology read the window's own kinds of controls: the
// readout labels by their text, the gauge and the bar graph by name and
// value. Installed once per application.
namespace Accessibility {

void install();

} // namespace Accessibility

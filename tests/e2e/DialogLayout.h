#pragma once

#include <QRect>
#include <QSize>

namespace e2e {

// A Qt application in this process, under the offscreen platform, for what needs one (fonts, an
// event loop); made at the first call and kept.
void EnsureApplication();

// Where control id of main window template 102 lies in the window's client area, in pixels,
// from the same template and font routine the program uses. Measured in this process under the
// offscreen platform, which sees the same fonts and the same 96 dpi as the program on Xvfb.
QRect ControlRect(int id);
// The client size the program gives its main window.
QSize MainWindowSize();
// The same two for the floating picker window, template 146, with the frame the window draws
// around the template's client area.
QRect PickerControlRect(int id);
QSize PickerWindowSize();
// Where control id of the About box, template 100, lies in its client area.
QRect AboutControlRect(int id);

}  // namespace e2e

/*
 * Defines the browser interface's virtual destructor out of line.
 */
#include "usb/hid/HidBrowser.h"

HidBrowser::~HidBrowser() = default;

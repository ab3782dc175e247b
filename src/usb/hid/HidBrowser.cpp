#include "HidBrowser.h"

HidBrowser::~HidBrowser() = default;

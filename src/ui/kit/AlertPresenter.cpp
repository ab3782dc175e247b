/*
 * Holds the out-of-line virtual destructor; the interface's other virtuals are pure.
 */
#include "ui/kit/AlertPresenter.h"

AlertPresenter::~AlertPresenter() = default;

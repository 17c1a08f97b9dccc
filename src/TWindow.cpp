#include "TWindow.h"

TWindow::TWindow() = default;
TWindow::~TWindow() = default;

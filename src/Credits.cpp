#include "Credits.h"

Credits::Credits() = default;
Credits::~Credits() = default;

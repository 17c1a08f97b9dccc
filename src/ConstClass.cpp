#include "ConstClass.h"

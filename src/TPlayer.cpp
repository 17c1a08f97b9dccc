#include "TPlayer.h"

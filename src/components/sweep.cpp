#include "components/sweep.h"

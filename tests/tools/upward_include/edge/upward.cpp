// An edge source that includes the program above it: check-layers must refuse it.
#include "app/startup.h"

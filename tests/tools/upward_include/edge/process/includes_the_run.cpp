// A source of the edge's process room that includes the run above it: check-layers must refuse it.
#include "edge/connect_request.h"

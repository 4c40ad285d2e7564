#pragma once

// A rule that reaches up into the pages: the layer check must refuse this tree.
#include "issuing/pages/KestrumSheet.h"

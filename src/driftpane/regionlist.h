#pragma once
// The region list lives with the rest of the rendering (render/regionlist.h);
// this include keeps working.
#include "render/regionlist.h"

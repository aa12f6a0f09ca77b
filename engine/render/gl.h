#pragma once
// The one place the engine includes the GL ES 3.0 API. Only sources under engine/render may
// include this header; everything they expose to the rest of the engine is GL-free.

#include <GLES3/gl3.h>

#include "engine/render/gl_handles.h"

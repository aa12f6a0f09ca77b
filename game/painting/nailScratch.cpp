// nailScratch adds nothing to the shared surface; this unit keeps its header self-contained.
#include "game/painting/nailScratch.h"

/*
 * Forwards a demonstration's pause to the pacer, returning its result.
 */
#include "frame/show.h"

#include "frame/pause.h"

namespace mg {

Single Show::Pause(long count) { return pacer.Pause(count); }

}  // namespace mg

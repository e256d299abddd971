#pragma once

namespace tollvex {

// Returns once `seconds` have passed on a clock that never jumps, processing window events
// meanwhile so the window stays responsive.
void WaitSeconds(double seconds);

} // namespace tollvex

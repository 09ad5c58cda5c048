// What the window does when its display goes away under it (the X server quits or the session ends).
#pragma once

namespace engine {

// Ends the process with one error line when the display connection is lost, instead of leaving it to the
// display library, whose exit runs destructors that wait on the dead display for ever. Nothing is lost:
// every saved record is on disk when it is written. Does nothing where the window is not on X.
void QuitWhenDisplayIsLost();

} // namespace engine

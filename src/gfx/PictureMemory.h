#pragma once

namespace gfx {

// Pictures the size of an editor's canvas or a build's largest image (up to 32 MB) are made
// and dropped many times a second. By default the C library maps each such block afresh and
// gives the heap's free top back to the system, and the kernel hands memory out page by page,
// zeroed, which costs more than drawing into it: this keeps such blocks in the heap for reuse
// (up to 512 MB free at its top). Called once by every program before it draws.
void reusePictureMemory();

// Gives the heap's free memory back to the system, once a burst of drawing is over (the end
// of a drag on the editor's canvas).
void releasePictureMemory();

} // namespace gfx

#pragma once
// Whether the screens keep what they composed between passes (the maze
// with its pills, the title's still parts) and mend only what changed, or
// compose every pass whole. Both give the same frames; the whole compose is
// the plain way the kept one is tested against.
void Gfx_SetComposeCaches(bool on);
bool Gfx_ComposeCaches();

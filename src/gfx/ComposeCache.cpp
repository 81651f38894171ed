/*
 * Holds one process-wide flag, on at start, that drawing code polls.
 */
#include "gfx/ComposeCache.h"

namespace {
bool g_caches = true;
}  // namespace

void Gfx_SetComposeCaches(bool on) { g_caches = on; }
bool Gfx_ComposeCaches() { return g_caches; }

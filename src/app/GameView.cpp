/*
 * A view whose creation cannot fail and whose paint does nothing.
 */
#include "app/GameView.h"

bool CGameView::Create() { return true; }

void CGameView::OnPaint() {}

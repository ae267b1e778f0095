// The edge frame drawn into the result picture.
#pragma once

#include "model/Dib.h"
#include "model/Settings.h"

// Width in pixels of each frame band: frameWidth percent of half the shorter
// side, truncated. frameWidth is limited to the control's range 0 .. 100.
int FrameBandWidth(int width, int height, int frameWidth);

// The four frame styles on a 24-bit picture, each with band width e (each
// band is e + 1 pixels wide). Nothing is drawn when e < 1, when the picture is
// less than 2 pixels high or not 24-bit.
// Style 1: the colour, half-toned at the edge, light on the top and left and
// dark on the bottom and right, with mitred corners between light and dark.
void Buttonize(const TDib& result, int e, TColor colour);
// Style 2: white top and left, black bottom and right, solid at the edge.
void Buttonize1(const TDib& result, int e);
// Style 3: as style 2, but solid at the inner border of the frame.
void Buttonize2(const TDib& result, int e);
// Style 4: flat bands; strength percent of the picture is kept.
void Buttonize3(const TDib& result, int e, int strength);

// Draws the frame the settings choose; style 0 or an unknown style draws nothing.
void RenderBorder(const TDib& result, const TFrameSettings& frame);

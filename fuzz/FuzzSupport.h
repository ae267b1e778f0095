// What every fuzz target needs before its first input.
#pragma once

// A QGuiApplication on the offscreen platform (fonts, picture plugins), made
// once, and smaller picture limits so that one input cannot spend seconds
// decoding or rendering a picture of a gigabyte.
void InitFuzzing(int* argc, char*** argv);

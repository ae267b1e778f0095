// The preset values of the 3D border, shadow and frame galleries.
#pragma once

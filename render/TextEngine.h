// Measures and draws multi-line text blocks, aliased, black on white.
#pragma once

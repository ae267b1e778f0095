// The preset envelope shapes.
#pragma once

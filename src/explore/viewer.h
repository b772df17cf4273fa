// Explore mode: a viewer to explore the set with. Zoom paced in time about
// the pointer, pan, keys for the view, the zoom rate and the budget, saving
// what is on screen, and no drawing at all while nothing moves.
#pragma once

// The whole run of mandel --explore ...; returns the exit status.
int exploreMain(int argc, char *argv[]);

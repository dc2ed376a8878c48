// The program's entry and its outer life cycle on the main thread.
#pragma once

// Runs the viewer: argv[1], if given, is the file to show. Returns the exit
// code: 0, or 1 when no display can be opened.
int MoxtMain(int argc, char** argv);

// Anchors the precompiled header shared by the program's libraries.

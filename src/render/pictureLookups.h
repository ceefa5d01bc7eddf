#pragma once

// Lets model records find the pictures their "imageName" names (displayIcon): the bundled
// artwork by name, by core-types file name, and by four-character code. Call once at start-up.
void registerPictureLookups();

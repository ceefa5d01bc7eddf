#pragma once

// Lets DKPicture::open read .icns and .ico files with every size they hold. Call once at
// start-up (the command line and the application both do); calling again is harmless.
void registerIconFileOpeners();

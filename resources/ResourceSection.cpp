// The add-on's resources, compiled from Whirlpane.resources, in a section of their own that
// is not loaded into memory: the file carries them for whoever reads the file
// (whirlpane-resources list FILE).

#ifndef WHIRLPANE_RESOURCE_SECTION
#error "WHIRLPANE_RESOURCE_SECTION must name the compiled resource section"
#endif

asm(".pushsection .whirlpane.resources, \"\", @progbits\n"
    ".incbin \"" WHIRLPANE_RESOURCE_SECTION "\"\n"
    ".popsection\n");

/* The program's version: the one place its numbers are written. Read by the
   version resource (app.rc) and by the Windows layer, which hands them to the
   start-up procedure for the version label. Plain C preprocessor, for windres. */
#ifndef PALVEX_VERSION_H
#define PALVEX_VERSION_H

#define PALVEX_VERSION_MAJOR 1
#define PALVEX_VERSION_MINOR 0
#define PALVEX_VERSION_REVISION 2

#define PALVEX_STRINGIZE_(x) #x
#define PALVEX_STRINGIZE(x) PALVEX_STRINGIZE_(x)

/* The resource's text form pads the minor number to two digits and the revision
   to four: 1.00.0002. The padding below holds for one-digit numbers, which
   platform/windows checks at compile time. */
#define PALVEX_VERSION_TEXT                                                                  \
    PALVEX_STRINGIZE(PALVEX_VERSION_MAJOR) ".0" PALVEX_STRINGIZE(PALVEX_VERSION_MINOR) ".000" \
        PALVEX_STRINGIZE(PALVEX_VERSION_REVISION)

#endif

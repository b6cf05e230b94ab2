/* Resource ids, shared by app.rc and the Windows layer. */
#ifndef PALVEX_RESOURCE_H
#define PALVEX_RESOURCE_H

#define IDI_PROGRAM 1

#endif

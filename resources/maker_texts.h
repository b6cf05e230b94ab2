/* The maker's own texts, fixed when the program is built. Shared by the window
   design (app/form1_design.cpp) and the version resource (app.rc); UTF-8.
   Replace these placeholders to brand a build. */
#ifndef PALVEX_MAKER_TEXTS_H
#define PALVEX_MAKER_TEXTS_H

#define PALVEX_WEBSITE_ADDRESS "http://palvex.example"
#define PALVEX_YY_CHANNEL "52013"
#define PALVEX_QQ_NUMBER "800012345"
#define PALVEX_CLAN_TAG "Palvex丶战队"
#define PALVEX_COMPANY_NAME "Palvex工作室"
#define PALVEX_COPYRIGHT_LINE "版权所有 © Palvex"

#endif

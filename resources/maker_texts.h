/* The maker's own texts, fixed when the program is built. Shared by the window
   design (app/form1_design.cpp) and the version resource (app.rc); UTF-8.
   Replace these placeholders to brand a build. Each one-line label must hold
   its whole text at 96 dpi in the 9-point default font, where a full-width
   (Chinese) character is 12 pixels wide and a digit 6; the Wine test "texts"
   measures them and fails with both widths. Label (pixels; the placeholders'):
   - the website address: Label3, with "官方网址:" before it, 215 (165);
   - the instant-messaging number: Label5, inside the contact line, 325 (324:
     no digit more);
   - the copyright line: Label2, 129 (97);
   - the clan tag and the voice-chat number: Text1 and Text2 scroll, but
     Label4's introduction ends with them and is cut at its sixth line.
   The company name is in the version resource only. */
#ifndef PALVEX_MAKER_TEXTS_H
#define PALVEX_MAKER_TEXTS_H

#define PALVEX_WEBSITE_ADDRESS "http://palvex.example"
#define PALVEX_YY_CHANNEL "52013"
#define PALVEX_QQ_NUMBER "80001234"
#define PALVEX_CLAN_TAG "Palvex丶战队"
#define PALVEX_COMPANY_NAME "Palvex工作室"
#define PALVEX_COPYRIGHT_LINE "版权所有 © Palvex"

#endif

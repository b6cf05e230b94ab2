/* The maker's own texts, fixed when the program is built. Shared by the window
   design (app/form1_design.cpp) and the version resource (app.rc); UTF-8, and
   each one must be representable in code page 936 (GBK), as every text of the
   window is: no "©", write "(C)" (the native test CodePage936 checks).
   Replace these placeholders to brand a build. Each label must hold its whole
   text at every display scaling from 96 to 192 dpi, in its font made at that
   DPI (the fonts grow by whole pixels, so a text that just fits at 96 dpi can
   be cut off at 120). The Wine tests "texts" measure every label at 96, 120,
   144, 168 and 192 dpi and fail with the text's width and the label's. Room
   at 96 and at 192 dpi, measured by them under Wine (WenQuanYi Zen Hei Sharp
   standing in for 宋体: a full-width character 12 pixels wide at 96 dpi, a
   digit 7), in pixels; the placeholders' widths in brackets:
   - the website address: Label3, with "官方网址:" before it, 215 (165) at
     96 dpi, 430 (339) at 192;
   - the instant-messaging number: Label5, inside the fixed contact line,
     325 (317) at 96 dpi, 650 (634) at 192. Seven digits at most: 120 dpi is
     the tightest, 400 of 406 pixels, and a digit there is 9 pixels wide;
   - the copyright line: Label2, 129 (103) at 96 dpi, 258 (206) at 192;
   - the clan tag and the voice-chat number: Text1 and Text2 scroll, but
     Label4's introduction ends with them and the label holds four lines:
     the fourth, the last, is 318 of 355 pixels wide at 96 dpi and 638 of 710
     at 192, so a few characters more start a fifth line, which is cut off.
   The company name is in the version resource only. */
#ifndef PALVEX_MAKER_TEXTS_H
#define PALVEX_MAKER_TEXTS_H

#define PALVEX_WEBSITE_ADDRESS "http://palvex.example"
#define PALVEX_YY_CHANNEL "52013"
#define PALVEX_QQ_NUMBER "8001234"
#define PALVEX_CLAN_TAG "Palvex丶战队"
#define PALVEX_COMPANY_NAME "Palvex工作室"
#define PALVEX_COPYRIGHT_LINE "版权所有 (C) Palvex"

#endif

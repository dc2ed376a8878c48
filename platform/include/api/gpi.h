// Graphics services: logical fonts and metrics, current position, character
// strings, character attributes and the colour table. Text is drawn with
// real fonts (FreeType, matched through fontconfig); every byte is drawn as
// its code page 850 character.
#pragma once

#include "api/base.h"

// ---- Colours ----------------------------------------------------------------
// Indices of the default colour table. Negative ones are fixed; 0 to 15 are
// the sixteen colours; the system colours are below -2.
#define CLR_FALSE (-5)
#define CLR_TRUE (-4)
#define CLR_DEFAULT (-3)
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

#define SYSCLR_SHADOWHILITEBGND (-50)
#define SYSCLR_SHADOWHILITEFGND (-49)
#define SYSCLR_SHADOWTEXT (-48)
#define SYSCLR_ENTRYFIELD (-47)
#define SYSCLR_MENUDISABLEDTEXT (-46)
#define SYSCLR_MENUHILITE (-45)
#define SYSCLR_MENUHILITEBGND (-44)
#define SYSCLR_PAGEBACKGROUND (-43)
#define SYSCLR_FIELDBACKGROUND (-42)
#define SYSCLR_BUTTONLIGHT (-41)
#define SYSCLR_BUTTONMIDDLE (-40)
#define SYSCLR_BUTTONDARK (-39)
#define SYSCLR_BUTTONDEFAULT (-38)
#define SYSCLR_TITLEBOTTOM (-37)
#define SYSCLR_SHADOW (-36)
#define SYSCLR_ICONTEXT (-35)
#define SYSCLR_DIALOGBACKGROUND (-34)
#define SYSCLR_HILITEFOREGROUND (-33)
#define SYSCLR_HILITEBACKGROUND (-32)
#define SYSCLR_INACTIVETITLETEXTBGND (-31)
#define SYSCLR_ACTIVETITLETEXTBGND (-30)
#define SYSCLR_INACTIVETITLETEXT (-29)
#define SYSCLR_ACTIVETITLETEXT (-28)
#define SYSCLR_OUTPUTTEXT (-27)
#define SYSCLR_WINDOWSTATICTEXT (-26)
#define SYSCLR_SCROLLBAR (-25)
#define SYSCLR_BACKGROUND (-24)
#define SYSCLR_ACTIVETITLE (-23)
#define SYSCLR_INACTIVETITLE (-22)
#define SYSCLR_MENU (-21)
#define SYSCLR_WINDOW (-20)
#define SYSCLR_WINDOWFRAME (-19)
#define SYSCLR_MENUTEXT (-18)
#define SYSCLR_WINDOWTEXT (-17)
#define SYSCLR_TITLETEXT (-16)
#define SYSCLR_ACTIVEBORDER (-15)
#define SYSCLR_INACTIVEBORDER (-14)
#define SYSCLR_APPWORKSPACE (-13)
#define SYSCLR_HELPBACKGROUND (-12)
#define SYSCLR_HELPTEXT (-11)
#define SYSCLR_HELPHILITE (-10)

// The RGB value (0x00RRGGBB) of a colour index; for an RGB value with the
// top byte 0x01 ("already RGB") the value itself.
ULONG GpiQueryRGBColor(HPS hps, ULONG options, LONG colorIndex);
// The index of the colour table entry nearest to rgb (0x00RRGGBB), among
// CLR_WHITE, CLR_BLACK and the sixteen colours.
LONG GpiQueryColorIndex(HPS hps, ULONG options, LONG rgb);

// ---- Fonts ---------------------------------------------------------------------
#define FATTR_SEL_ITALIC 0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
#define FATTR_SEL_OUTLINE 0x0008
#define FATTR_SEL_STRIKEOUT 0x0010
#define FATTR_SEL_BOLD 0x0020
#define FATTR_TYPE_FIXED 0x0001
#define FACESIZE 32

// Font attributes: 56 bytes, little-endian as stored in the profile.
struct FATTRS {
    USHORT usRecordLength;
    USHORT fsSelection;
    LONG lMatch;
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt;  // height in pixels (0: a default size)
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
};
static_assert(sizeof(FATTRS) == 56);

struct PANOSE {
    BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast, bStrokeVariation, bArmStyle, bLetterform, bMidline,
        bXHeight, fbPassedISO, fbFailedISO;
};

// Metrics of the selected font, 228 bytes, in pixels.
struct FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;  // ascender + descender: the height of a line
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize;  // decipoints
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
    LONG FamilyNameAtom;
    LONG FaceNameAtom;
    PANOSE panose;
};
static_assert(sizeof(FONTMETRICS) == 228);

// An 8-character logical font name.
struct STR8 {
    CHAR str[8];
};

#define LCID_DEFAULT 0
#define FONT_DEFAULT 1
#define FONT_MATCH 2
#define GPI_ERROR 0

// Creates logical font id from the attributes: the face is matched through
// fontconfig ("System Monospaced" is the 16-pixel Terminus strike); an
// all-zero record gives the default proportional font. Returns FONT_MATCH
// when the face was found, FONT_DEFAULT when a substitute was used, 0 on
// error.
LONG GpiCreateLogFont(HPS hps, const STR8* name, LONG id, const FATTRS* attrs);
BOOL GpiSetCharSet(HPS hps, LONG id);
LONG GpiQueryCharSet(HPS hps);
BOOL GpiDeleteSetId(HPS hps, LONG id);
BOOL GpiQueryFontMetrics(HPS hps, LONG size, FONTMETRICS* metrics);
// The width in pixels of count bytes in the current font.
LONG GpiQueryTextWidth(HPS hps, LONG count, PCSZ text);

// ---- Position and text -------------------------------------------------------------
BOOL GpiSetCurrentPosition(HPS hps, const POINTL* point);
BOOL GpiQueryCurrentPosition(HPS hps, POINTL* point);
BOOL GpiMove(HPS hps, const POINTL* point);
// Draws count bytes (at most 511) from the current position on its
// baseline and moves the position by their advance widths. Returns GPI_OK
// (1) or GPI_ERROR.
#define GPI_OK 1
LONG GpiCharString(HPS hps, LONG count, PCSZ bytes);
LONG GpiCharStringAt(HPS hps, const POINTL* point, LONG count, PCSZ bytes);

// ---- Attributes ---------------------------------------------------------------------
#define PRIM_LINE 1
#define PRIM_CHAR 2
#define PRIM_MARKER 3
#define PRIM_AREA 4
#define PRIM_IMAGE 5
#define CBB_COLOR 0x0001
#define CBB_BACK_COLOR 0x0002
#define CBB_MIX_MODE 0x0004
#define CBB_BACK_MIX_MODE 0x0008
#define FM_DEFAULT 0
#define FM_OR 1
#define FM_OVERPAINT 2
#define FM_LEAVEALONE 5
#define BM_DEFAULT 0
#define BM_OR 1
#define BM_OVERPAINT 2
#define BM_LEAVEALONE 5
struct CHARBUNDLE {
    LONG lColor;
    LONG lBackColor;
    USHORT usMixMode;
    USHORT usBackMixMode;
};
BOOL GpiSetAttrs(HPS hps, LONG primitive, ULONG attrMask, ULONG defaultMask, const void* bundle);
BOOL GpiSetColor(HPS hps, LONG color);
BOOL GpiSetBackColor(HPS hps, LONG color);
BOOL GpiSetBackMix(HPS hps, LONG mix);

// Lines and boxes, for the controls.
#define DRO_FILL 1
#define DRO_OUTLINE 2
#define DRO_OUTLINEFILL 3
LONG GpiLine(HPS hps, const POINTL* end);
LONG GpiBox(HPS hps, LONG control, const POINTL* corner, LONG hRound, LONG vRound);

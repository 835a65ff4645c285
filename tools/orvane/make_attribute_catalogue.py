#!/usr/bin/env python3
"""Writes src/chartlib/core/NavAttributeCatalogue.h: the chart core's class
table (names and attribute orders) and attribute table (names, type letters,
formats), shared by the library's attribute reader and orvanewriter's block
encoder.

The attribute orders of most classes follow the attribute acronyms of the
S-57 object class table that Debian's gdal-data ships
(/usr/share/gdal/s57objectclasses.csv, MIT licence): uniqid first, then the
class's attributes of sets A and B that our attribute table knows, in that
file's order, then sourid, atrb1 and atrb2. A few classes have fixed rows
(FIXED_ORDERS); our own classes 200-217 have rows of their own (OWN_ORDERS).

    make_attribute_catalogue.py [--check] [OUTPUT]
"""
import csv
import os
import sys

CSV = "/usr/share/gdal/s57objectclasses.csv"

# code name type unit decimals parameter
ATTRIBUTES = """
1 BCNSHP E 0 0 3
2 BOYSHP E 0 0 10
3 BUISHP E 0 0 18
4 BURDEP J 2 1 10
5 CALSGN T 0 0 0
6 CAT_TS E 0 0 105
7 CATACH L 0 0 110
8 CATAIR L 0 0 119
9 CATBRG L 0 0 142
10 CATBUA E 0 0 177
11 CATCAM E 0 0 191
12 CATCAN E 0 0 195
13 CATCBL E 0 0 199
14 CATCHP E 0 0 205
15 CATCOA E 0 0 206
16 CATCON E 0 0 216
17 CATCOV E 0 0 226
18 CATCRN E 0 0 228
19 CATCTR E 0 0 233
20 CATDAM E 0 0 251
21 CATDIS E 0 0 254
22 CATDOC E 0 0 258
23 CATDPG L 0 0 260
24 CATFIF E 0 0 266
25 CATFNC E 0 0 270
26 CATFOG E 0 0 274
27 CATFOR E 0 0 284
28 CATFRY E 0 0 289
29 CATGAT E 0 0 292
30 CATHAF L 0 0 297
31 CATHLK L 0 0 308
32 CATICE E 0 0 313
33 CATINB E 0 0 321
34 CATLAM E 0 0 323
35 CATLIT L 0 0 327
36 CATLMK L 0 0 347
37 CATLND L 0 0 368
38 CATMFA E 0 0 389
39 CATMOR E 0 0 393
40 CATMPA L 0 0 400
41 CATNAV E 0 0 406
42 CATOBS E 0 0 409
43 CATOFP L 0 0 418
44 CATOLB E 0 0 428
45 CATPIL E 0 0 430
46 CATPIP E 0 0 433
47 CATPLE E 0 0 440
48 CATPRA E 0 0 444
49 CATPYL E 0 0 453
50 CATQUA E 0 0 458
51 CATRAS E 0 0 464
52 CATREA L 0 0 466
53 CATROS L 0 0 491
54 CATRSC L 0 0 505
55 CATRTB E 0 0 511
56 CATRUN E 0 0 514
57 CATSCF L 0 0 516
58 CATSEA E 0 0 547
59 CATSIL E 0 0 600
60 CATSIT L 0 0 604
61 CATSIW L 0 0 613
62 CATSLC E 0 0 627
63 CATSLO E 0 0 643
64 CATSPM L 0 0 650
65 CATTRK E 0 0 702
66 CATTSS E 0 0 108
67 CATVEG L 0 0 704
68 CATWAT E 0 0 781
69 CATWED E 0 0 786
70 CATWRK E 0 0 790
71 CATZOC E 0 0 795
72 COLOUR L 0 0 801
73 COLPAT L 0 0 814
74 COMCHA B 0 0 0
75 CONDTN E 0 0 820
76 CONRAD E 0 0 825
77 CONVIS E 0 0 828
78 CSCALE P 0 0 1
79 CURVEL J 8 0 10
80 DATEND A 0 0 0
81 DATSTA A 0 0 0
82 DRVAL1 M 2 2 10
83 DRVAL2 M 2 2 10
84 DUNITS E 0 0 830
85 ELEVAT K 2 1 10
86 ESTRNG J 7 0 10
87 EXCLIT E 0 0 834
88 EXPSOU E 0 0 838
89 FUNCTN L 0 0 841
90 HEIGHT J 2 1 10
91 HORACC J 2 1 10
92 HORCLR J 2 1 10
93 HORDAT E 0 0 998
94 HORLEN J 2 1 10
95 HORWID J 2 1 10
96 HUNITS E 0 0 1129
97 ICEFAC J 2 1 10
98 INFORM T 0 0 0
99 JRSDTN E 0 0 1131
100 LIFCAP J 9 0 10
101 LITCHR E 0 0 1134
102 LITVIS L 0 0 1163
103 MARSYS E 0 0 1171
104 MLTYLT O 0 0 1
105 NATCON L 0 0 1181
106 NATION A 0 0 0
107 NATQUA L 0 0 1307
108 NATSUR L 0 0 1317
109 OBJNAM T 0 0 0
110 ORIENT J 5 0 100
111 PEREND A 0 0 0
112 PERSTA A 0 0 0
113 PILDST T 0 0 0
114 POSACC K 11 3 10
115 PRODCT L 0 0 1335
116 PUNITS E 0 0 1488
117 QUASOU L 0 0 1492
118 RADIUS J 2 1 10
119 RADWAL A 0 0 0
120 RESTRN L 0 0 1503
121 RYRMGV A 0 0 0
122 SECTR1 J 5 0 100
123 SECTR2 J 5 0 100
124 SHIPAM A 0 0 0
125 SIGFRQ P 12 0 1
126 SIGGEN E 0 0 1518
127 SIGGRP B 0 0 0
128 SIGPER J 10 0 100
129 SIGSEQ B 0 0 0
130 SOUACC J 2 0 10
131 STATUS L 0 0 1522
132 SURSTA A 0 0 0
133 SUREND A 0 0 0
134 TECSOU L 0 0 1548
135 TOPSHP E 0 0 1562
136 TRAFIC E 0 0 1595
137 VALACM H 1 0 10
138 VALDCO M 2 2 10
139 VALLMA J 1 0 10
140 VALMAG H 5 0 100
141 VALMXR J 7 0 10
142 VALNMR J 7 0 10
143 VALSOU M 2 2 100
144 VERACC J 2 1 10
145 VERCCL J 2 1 10
146 VERCLR J 2 1 10
147 VERCOP J 2 1 10
148 VERCSA J 2 1 10
149 VERDAT E 0 0 1599
150 VERLEN J 2 1 10
151 WATLEV E 0 0 1628
152 abrchr T 0 0 0
153 admnam T 0 0 0
154 admtyp E 0 0 1634
155 avrspd O 0 0 1
156 catbld E 0 0 1647
157 catman E 0 0 1707
158 catroa E 0 0 1712
159 catrwy E 0 0 1722
160 catstt E 0 0 1740
161 cattrn E 0 0 1749
162 cldend L 0 0 1758
163 cldstr L 0 0 1763
164 dspcnt D 0 0 0
165 fertyp E 0 0 1768
166 frclas E 0 0 1770
167 fropen S 0 0 0
168 grnend N 0 0 1
169 grnmai N 0 0 1
170 grnstr N 0 0 1
171 istoll E 0 0 1780
172 lftfnr S 0 0 0
173 lftlnr S 0 0 0
174 lfttpe E 0 0 1782
175 lftzip P 0 0 1
176 lftzp4 P 0 0 1
177 negrst L 0 0 1788
178 netcls E 0 0 1793
179 posrst L 0 0 1797
180 rdopen S 0 0 0
181 rdunit E 0 0 1802
182 realen F 0 0 0
183 rghfnr S 0 0 0
184 rghlnr S 0 0 0
185 rghtpe E 0 0 1805
186 rghzip P 0 0 1
187 rghzp4 P 0 0 1
188 sourid O 0 0 1
189 spcrst E 0 0 1811
190 spdlim O 0 0 1
191 uniqid P 0 0 1
192 wayfrm E 0 0 1813
193 atrb1 G 0 0 0
194 atrb2 G 0 0 0
195 gpsacc T 0 0 0
196 gpsqty T 0 0 0
197 gpssou T 0 0 0
198 navpur E 0 0 1839
199 subcat E 0 0 1843
200 yrsunk T 0 0 0
201 surnam T 0 0 0
202 zipcde A 0 0 0
203 brands T 0 0 0
204 catser E 0 0 1844
205 catsub L 0 0 1938
206 celnum S 0 0 0
207 cloday L 0 0 1965
208 close1 P 0 0 1
209 close2 P 0 0 1
210 e_mail S 0 0 0
211 faxnum S 0 0 0
212 frenum S 0 0 0
213 imgfil P 0 0 1
214 flpath T 0 0 0
215 ofsetx I 0 0 1
216 ofsety I 0 0 1
217 open_1 P 0 0 1
218 open_2 P 0 0 1
219 prclst T 0 0 0
220 refnam T 0 0 0
221 telnum S 0 0 0
222 websit S 0 0 0
223 strnam T 0 0 0
224 citynm T 0 0 0
225 county T 0 0 0
226 stanam T 0 0 0
227 onstrn T 0 0 0
228 onstrd P 0 0 1
229 onstdr P 0 0 1
230 onstrt L 0 0 1972
231 onstry L 0 0 1993
232 onsnm2 T 0 0 0
233 onsnm3 T 0 0 0
234 onsnm4 T 0 0 0
235 onslng E 0 0 2006
236 onslg2 E 0 0 2006
237 onslg3 E 0 0 2006
238 onslg4 E 0 0 2006
239 onsexs L 0 0 2024
240 onswtc E 0 0 2104
241 onsuse L 0 0 2111
242 rounit E 0 0 1802
243 roalen K 2 4 1000
244 onsnos N 0 0 1
245 onsohc H 2 0 10
246 onstuc L 0 0 2297
247 onswid H 2 0 10
248 onslen H 2 0 10
249 onswft E 0 0 2339
250 onsscc E 0 0 2348
251 onsftc L 0 0 2359
252 onsmin E 0 0 2371
253 onsltn N 0 0 1
254 onsfau L 0 0 2383
255 onsrtn T 0 0 0
256 onstri E 0 0 2396
257 catmrk E 0 0 2416
"""

# class name
CLASSES = """
1 ACHARE
2 ACHBRT
3 ADMARE
4 AIRARE
5 BCNCAR
6 BCNISD
7 BCNLAT
8 BCNSAW
9 BCNSPP
10 BERTHS
11 BOYCAR
12 BOYINB
13 BOYISD
14 BOYLAT
15 BOYSAW
16 BOYSPP
17 BRIDGE
18 BUAARE
19 BUISGL
20 C_ASSO
21 C_AGGR
22 CANALS
23 CAUSWY
24 CBLARE
25 CBLOHD
26 CBLSUB
27 CGUSTA
28 CHKPNT
29 COALNE
30 CONVYR
31 CONZNE
32 COSARE
33 CRANES
34 CTNARE
35 CTRPNT
36 CTSARE
37 CURENT
38 CUSZNE
39 DAMCON
40 DAYMAR
41 DEPARE
42 DEPCNT
43 DISMAR
44 DMPGRD
45 DOCARE
46 DRGARE
47 DRYDOC
48 DWRTCL
49 DWRTPT
50 DYKCON
51 EXEZNE
52 FAIRWY
53 FERYRT
54 FLODOC
55 FNCLNE
56 FOGSIG
57 FORSTC
58 FRPARE
59 FSHFAC
60 FSHGRD
61 FSHZNE
62 GATCON
63 GRIDRN
64 HRBARE
65 HRBFAC
66 HULKES
67 ICEARE
68 ICNARE
69 ISTZNE
70 LAKARE
71 LIGHTS
72 LITFLT
73 LITVES
74 LNDARE
75 LNDELV
76 LNDMRK
77 LNDRGN
78 LOCMAG
79 LOGPON
80 LOKBSN
81 M_ACCY
82 M_COVR
83 M_CSCL
84 M_HDAT
85 M_HOPA
86 M_NSYS
87 M_QUAL
88 M_SDAT
89 M_UNIT
90 M_VDAT
91 MAGVAR
92 MARCUL
93 MIPARE
94 MORFAC
95 NAVLNE
96 OBSTRN
97 OFSPLF
98 OILBAR
99 OSPARE
100 PILBOP
101 PILPNT
102 PIPARE
103 PIPOHD
104 PIPSOL
105 PONTON
106 PRCARE
107 PRDARE
108 PYLONS
109 RADLNE
110 RADRFL
111 RADRNG
112 RADSTA
113 RAILWY
114 RAPIDS
115 RCRTCL
116 RCTLPT
117 RDOCAL
118 RDOSTA
119 RECTRC
120 RESARE
121 RETRFL
122 RIVERS
123 RSCSTA
124 RTPBCN
125 RUNWAY
126 SBDARE
127 SEAARE
128 SILTNK
129 SISTAT
130 SISTAW
131 SLCONS
132 SLOGRD
133 SLOTOP
134 SMCFAC
135 SNDWAV
136 SOUNDG
137 SPLARE
138 SPRING
139 STSLNE
140 SUBTLN
141 SWPARE
142 TESARE
143 TOPMAR
144 TS_FEB
145 TSELNE
146 TSEZNE
147 TSSBND
148 TSSCRS
149 TSSLPT
150 TSSRON
151 TUNNEL
152 TWRTPT
153 UNSARE
154 UWTROC
155 VEGATN
156 WATFAL
157 WATTUR
158 WEDKLP
159 WRECKS
200 addare
201 annota
202 builds
203 c_mast
204 enctrf
205 gennav
206 manvre
207 restrc
208 roaedg
209 setlmt
210 trflne
211 trnspr
212 m_nvpr
213 poiwrk
214 psgiio
215 panpho
216 rutmrk
217 vlybot
"""

FIXED_ORDERS = {
    37: [191, 79, 80, 81, 109, 110, 111, 112, 98, 188, 193, 194],
    41: [191, 82, 83, 84, 117, 130, 149, 98, 188, 193, 194],
    56: [191, 26, 109, 125, 126, 127, 128, 129, 141, 80, 81, 131, 98, 152, 188, 193, 194],
    71: [191, 35, 72, 80, 81, 87, 90, 96, 101, 102, 103, 104, 109, 110, 122, 123, 127, 128, 129, 131, 142, 144,
         149, 98, 152, 188, 193, 194],
    88: [191, 149, 98, 188, 193, 194],
}

# Our own classes, by attribute name (uniqid, sourid, atrb1 and atrb2 are
# added around them).
OWN_ORDERS = {
    200: "strnam citynm county stanam zipcde INFORM",
    201: "OBJNAM INFORM",
    202: "catbld OBJNAM brands surnam HEIGHT",
    203: None,  # c_mast: no attributes at all
    204: "TRAFIC ORIENT OBJNAM",
    205: "subcat OBJNAM COLOUR SIGGRP DATEND frenum ELEVAT HEIGHT VALSOU VALMAG ofsetx ofsety grnstr avrspd dspcnt INFORM",
    206: ("onstrn onstrd onstdr onstrt onstry onsnm2 onsnm3 onsnm4 onslng onslg2 onslg3 onslg4 onsexs onswtc "
          "onsuse onsnos onsohc onstuc onswid onslen onswft onsscc onsftc onsmin onsltn onsfau onsrtn onstri"),
    207: "negrst posrst spcrst cldstr cldend grnstr grnend grnmai",
    208: ("catroa netcls frclas strnam abrchr spdlim avrspd istoll rdunit rounit roalen wayfrm fropen rdopen "
          "lftfnr lftlnr lfttpe lftzip lftzp4 rghfnr rghlnr rghtpe rghzip rghzp4 OBJNAM onstrt onstry"),
    209: "catstt OBJNAM admnam admtyp",
    210: "cattrn OBJNAM",
    211: "cattrn OBJNAM INFORM",
    212: "navpur gpsacc gpsqty gpssou",
    213: ("catser catsub OBJNAM strnam citynm zipcde telnum faxnum e_mail websit celnum frenum cloday close1 "
          "close2 open_1 open_2 prclst brands imgfil flpath refnam"),
    214: "OBJNAM INFORM",
    215: "imgfil flpath ofsetx ofsety OBJNAM",
    216: "catmrk OBJNAM",
    217: "ELEVAT OBJNAM",
}

EXTRA_ORDERS = {159: ["yrsunk"]}  # wrecks: the year sunk after the set-A attributes

MAX_CODES = 44


def load():
    attributes = {}
    for line in ATTRIBUTES.strip().splitlines():
        code, name, kind, unit, decimals, parameter = line.split()
        attributes[int(code)] = (name, kind, int(unit), int(decimals), int(parameter))
    classes = {}
    for line in CLASSES.strip().splitlines():
        number, name = line.split()
        classes[int(number)] = name
    return attributes, classes


def orders(attributes, classes):
    by_name = {v[0]: k for k, v in attributes.items()}
    acronyms = {}
    with open(CSV, newline="") as f:
        for row in csv.DictReader(f):
            acronyms[row["Acronym"]] = row
    result = {}
    for number, name in classes.items():
        if number in FIXED_ORDERS:
            codes = FIXED_ORDERS[number]
        elif number in OWN_ORDERS:
            if OWN_ORDERS[number] is None:
                codes = []
            else:
                codes = [191] + [by_name[n] for n in OWN_ORDERS[number].split()] + [188, 193, 194]
        else:
            row = acronyms[name]
            middle = []
            for field in ("Attribute_A", "Attribute_B"):
                for acronym in row[field].split(";"):
                    code = by_name.get(acronym.strip())
                    if code is not None and code not in middle and code not in (191, 188, 193, 194):
                        middle.append(code)
                if field == "Attribute_A":
                    middle += [by_name[n] for n in EXTRA_ORDERS.get(number, [])]
            middle = middle[: MAX_CODES - 4]
            codes = [191] + middle + [188, 193, 194]
        assert len(codes) <= MAX_CODES, name
        result[number] = codes
    return result


def render(attributes, classes, class_orders):
    out = []
    out.append("#pragma once")
    out.append("// The chart core's two catalogues, as constant tables shared by the attribute")
    out.append("// reader and orvanewriter's block encoder:")
    out.append("// - the class table: 256 feature classes, each a 12-byte name field (the")
    out.append("//   acronym padded with blanks to 8, then zeros; \"undef\" where no class is)")
    out.append("//   and up to 64 attribute codes in the class's order, ended by the first 0;")
    out.append("// - the attribute table: codes 0 to 258, entry i holding code i, with its")
    out.append("//   8-byte name, type letter, unit kind, decimals and parameter (the divisor")
    out.append("//   of a number type, the first value text of an enumeration or list).")
    out.append("//")
    out.append("// Most class orders follow the attribute acronyms of the S-57 object class")
    out.append("// table in Debian's gdal-data (MIT licence).")
    out.append("// Written by tools/orvane/make_attribute_catalogue.py; do not edit by hand.")
    out.append("//")
    out.append("// Plain constants; any thread.")
    out.append("")
    out.append("#include <array>")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace Orvane {")
    out.append("")
    out.append("// clang-format off")
    out.append("inline constexpr int32_t kNavClassCount = 256;")
    out.append("inline constexpr int32_t kNavClassCodes = 64;")
    out.append("inline constexpr int32_t kNavAttributeEntries = 259;  // codes 0..258")
    out.append("")
    out.append("struct NavClassEntry {")
    out.append("  char Name[12];")
    out.append("  uint16_t Codes[kNavClassCodes];")
    out.append("};")
    out.append("")
    out.append("struct NavAttributeEntry {")
    out.append("  char Name[8];")
    out.append("  int16_t Code;")
    out.append("  uint8_t Type;  // the type letter, ' ' for none")
    out.append("  uint8_t UnitKind;")
    out.append("  uint8_t Decimals;")
    out.append("  int16_t Parameter;")
    out.append("};")
    out.append("")

    def field(name, width):
        padded = name.ljust(8) if len(name) < 8 else name
        chars = [padded[i] if i < len(padded) else "\\0" for i in range(width)]
        return "{" + ", ".join("'" + c + "'" for c in chars) + "}"

    out.append("inline constexpr std::array<NavClassEntry, kNavClassCount> kNavClassTable = {{")
    for number in range(256):
        name = classes.get(number, "undef")
        codes = class_orders.get(number, [])
        out.append('    {"%s", {%s}},' % (name.ljust(8), ", ".join(str(c) for c in codes)))
    out.append("}};")
    out.append("")
    out.append("inline constexpr std::array<NavAttributeEntry, kNavAttributeEntries> kNavAttributeTable = {{")
    for code in range(259):
        if code in attributes:
            name, kind, unit, decimals, parameter = attributes[code]
        else:
            name, kind, unit, decimals, parameter = "", " ", 0, 0, 0
        out.append("    {%s, %d, '%s', %d, %d, %d}," % (field(name, 8), code, kind, unit, decimals, parameter))
    out.append("}};")
    out.append("// clang-format on")
    out.append("")
    out.append("}  // namespace Orvane")
    return "\n".join(out) + "\n"


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv[1:] if not a.startswith("--")]
    here = os.path.dirname(os.path.abspath(__file__))
    path = paths[0] if paths else os.path.join(here, "..", "..", "src", "chartlib", "core", "NavAttributeCatalogue.h")
    attributes, classes = load()
    text = render(attributes, classes, orders(attributes, classes))
    if check:
        with open(path) as f:
            if f.read() != text:
                print(path + " is not what the generator writes")
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

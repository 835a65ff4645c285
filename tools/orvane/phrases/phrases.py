"""The 198 phrase rows of the object sentences in five languages.

Rows are numbered from 1. Colour groups: six groups of 13 rows in colour
order (white, black, red, green, blue, yellow, grey, brown, amber, violet,
orange, magenta, pink), each in the form its sentence needs:
  16-28 fixed lights, 29-41 other lights, 42-54 buoys, 55-67 beacons,
  68-80 topmarks, 81-93 daymarks.
"""

EN_COLOURS = ["white", "black", "red", "green", "blue", "yellow", "grey", "brown", "amber", "violet",
              "orange", "magenta", "pink"]

EN = (["." , "Abbreviated description:", "light", "a period of", "seconds", "a range of", "miles",
       "fixed light", "fog signal", "daymark", "topmark", "having", "with", "and", "-"]
      + EN_COLOURS * 6 +
      ["flashing", "long-flashing", "quick-flashing", "very quick-flashing", "ultra quick-flashing",
       "isophase", "occulting", "interrupted quick-flashing", "interrupted very quick-flashing",
       "interrupted ultra quick-flashing", "Morse code", "fixed/flashing", "flashing/long-flashing",
       "occulting/flashing", "fixed/long-flashing", "occulting alternating", "long-flashing alternating",
       "flash alternating", "group alternating", "quick-flashing plus long flashing",
       "very quick-flashing plus long-flashing", "ultra quick-flashing plus long-flashing", "alternating",
       "fixed and alternating flashing",
       "an explosive", "a diaphone as", "a siren as", "a nautophone as", "a reed as", "a tyfon as",
       "a bell as", "a whistle as", "a gong as", "a horn as",
       "cardinal buoy", "installation buoy", "caution buoy", "lateral buoy", "safe water buoy",
       "special purpose buoy", "cardinal beacon", "caution beacon", "lateral beacon", "safe water beacon",
       "special purpose beacon", "North", "East", "South", "West",
       "dolphin (mooring/warping facility)", "deviation dolphin (mooring/warping facility)", "bollard",
       "tie-up wall (mooring/warping facility)", "post or pile (mooring/warping facility)",
       "chain/wire (mooring/warping facility)", "mooring buoy",
       "(nun, i.e.conical shape)", "(can, i.e. cylindrical shape)", "(shape: spherical)", "(shape: pillar)",
       "(shape: spar)", "(shape: barrel)", "(super-buoy)", "(ice buoy)", "(stake, pole, perch or post)",
       "(withy)", "(shape: tower)", "(shape: lattice)", "(shape: pile)", "(shape: cairn)", "(buoyant)",
       "; shape: cone, point up", "; shape: cone, point down", "; shape: sphere", "; shape: two spheres",
       "; shape: cylinder (can)", "; shape: board", ", X-shape (St. Andrew's cross)",
       "; shape: upright cross (St George's cross)", "; shape: cube, point up",
       "; shape:two cones, point to point", "; shape: two cones, base to base", "; shape: rhombus (diamond)",
       "; shape: two cones (points upward)", "; shape: two cones (points downward)",
       "; shape: besom, point up (broom or perch)", "; shape: besom, point down (broom or perch)",
       "; shape: flag", "; shape: sphere over rhombus", "; shape: square", "; shape: horizontal rectangle,",
       "; shape: vertical rectangle", "; shape: trapezium, up", "; shape: trapezium, down",
       "triangle, point up", "; shape: triangle, point down", "; shape: circle",
       "; shape: two upright crosses (one over the other)", ", T-shape",
       "; shape: triangle pointing up over a circle", "; shape: upright cross over a circle",
       "; shape: rhombus over a circle", "; shape: circle over a triangle pointing up", "Other Info",
       "Vertical Soundings"])

FR_M = ["blanc", "noir", "rouge", "vert", "bleu", "jaune", "gris", "brun", "ambre", "violet", "orange",
        "magenta", "rose"]
FR_F = ["blanche", "noire", "rouge", "verte", "bleue", "jaune", "grise", "brune", "ambre", "violette",
        "orange", "magenta", "rose"]
FR = (["." , "Caractéristiques abrégées:", "feu", "une période de", "secondes", "une portée de", "milles",
       "feu fixe", "un signal de brume", "marque de jour", "voyant", "ayant", "avec", "et", "un"]
      + FR_M + FR_M + FR_F + FR_F + FR_M + FR_F +
      ["à éclats", "à éclats longs", "scintillant", "scintillant rapide", "scintillant ultra-rapide",
       "isophase", "à occultations", "scintillant discontinu", "scintillant rapide discontinu",
       "scintillant ultra-rapide discontinu", "en code Morse", "fixe/à éclats", "à éclats/éclats longs",
       "à occultations/éclats", "fixe/à éclats longs", "à occultations alternées", "à éclats longs alternés",
       "à éclats alternés", "à groupes alternés", "scintillant plus éclat long",
       "scintillant rapide plus éclat long", "scintillant ultra-rapide plus éclat long", "alternatif",
       "fixe et à éclats alternés",
       "explosif", "diaphone", "sirène", "nautophone", "anche", "typhon", "cloche", "sifflet", "gong", "corne",
       "bouée cardinale", "bouée d'installation", "bouée de danger", "bouée latérale", "bouée d'eaux saines",
       "bouée spéciale", "balise cardinale", "balise de danger", "balise latérale", "balise d'eaux saines",
       "balise spéciale", "Nord", "Est", "Sud", "Ouest",
       "duc d'Albe (amarrage/touage)", "duc d'Albe de régulation (amarrage/touage)", "bollard",
       "mur d'amarrage (amarrage/touage)", "poteau ou pieu (amarrage/touage)",
       "chaîne/câble (amarrage/touage)", "bouée de corps-mort",
       "(conique)", "(cylindrique)", "(forme: sphérique)", "(forme: charpente)", "(forme: espar)",
       "(forme: tonneau)", "(super-bouée)", "(bouée à glace)", "(perche, piquet ou poteau)", "(branchage)",
       "(forme: tour)", "(forme: treillis)", "(forme: pieu)", "(forme: cairn)", "(flottante)",
       "; forme: cône, pointe en haut", "; forme: cône, pointe en bas", "; forme: sphère",
       "; forme: deux sphères", "; forme: cylindre", "; forme: panneau", ", en X (croix de Saint-André)",
       "; forme: croix droite (croix de Saint-Georges)", "; forme: cube, pointe en haut",
       "; forme: deux cônes, pointe contre pointe", "; forme: deux cônes, base contre base",
       "; forme: losange", "; forme: deux cônes (pointes en haut)", "; forme: deux cônes (pointes en bas)",
       "; forme: balai, pointe en haut", "; forme: balai, pointe en bas", "; forme: pavillon",
       "; forme: sphère sur losange", "; forme: carré", "; forme: rectangle horizontal",
       "; forme: rectangle vertical", "; forme: trapèze, en haut", "; forme: trapèze, en bas",
       "; forme: triangle, pointe en haut", "; forme: triangle, pointe en bas", "; forme: cercle",
       "; forme: deux croix droites (l'une sur l'autre)", ", en T",
       "; forme: triangle pointe en haut sur un cercle", "; forme: croix droite sur un cercle",
       "; forme: losange sur un cercle", "; forme: cercle sur un triangle pointe en haut", "Other Info",
       "Sondes verticales"])

ES_F = ["blanca", "negra", "roja", "verde", "azul", "amarilla", "gris", "marrón", "ámbar", "violeta",
        "naranja", "magenta", "rosa"]
ES_M = ["blanco", "negro", "rojo", "verde", "azul", "amarillo", "gris", "marrón", "ámbar", "violeta",
        "naranja", "magenta", "rosa"]
ES = (["." , "Descripción abreviada:", "luz", "periodo de", "segundos", "alcance de", "millas",
       "luz fija", "tipo de señal de niebla", "marca de día", "marca de tope", "habiente", "con", "y", "una"]
      + ES_F + ES_F + ES_F + ES_F + ES_F + ES_F +
      ["de destellos", "de destellos largos", "centelleante", "centelleante rápida",
       "centelleante ultrarrápida", "isofase", "de ocultaciones", "centelleante interrumpida",
       "centelleante rápida interrumpida", "centelleante ultrarrápida interrumpida", "de código Morse",
       "fija/de destellos", "de destellos/destellos largos", "de ocultaciones/destellos",
       "fija/de destellos largos", "de ocultaciones alternas", "de destellos largos alternos",
       "de destellos alternos", "de grupos alternos", "centelleante con destello largo",
       "centelleante rápida con destello largo", "centelleante ultrarrápida con destello largo", "alterna",
       "fija y de destellos alternos",
       "explosivo", "diáfono", "sirena", "nautófono", "lengüeta", "tifón", "campana", "silbato", "gong",
       "bocina",
       "boya cardinal", "boya de instalación", "boya de peligro", "boya lateral", "boya de aguas navegables",
       "boya especial", "baliza cardinal", "baliza de peligro", "baliza lateral",
       "baliza de aguas navegables", "baliza especial", "norte", "este", "sur", "oeste",
       "duque de alba (amarre)", "duque de alba de desvío (amarre)", "bolardo", "muro de amarre (amarre)",
       "poste o pilote (amarre)", "cadena/cable (amarre)", "boya de amarre",
       "(cónica)", "(cilíndrica)", "(forma: esférica)", "(forma: castillete)", "(forma: espeque)",
       "(forma: barril)", "(superboya)", "(boya de hielo)", "(estaca, pértiga o poste)", "(ramas)",
       "(forma: torre)", "(forma: celosía)", "(forma: pilote)", "(forma: mojón)", "(flotante)",
       "; forma: cono, punta arriba", "; forma: cono, punta abajo", "; forma: esfera", "; forma: dos esferas",
       "; forma: cilindro", "; forma: tablero", ", en X (cruz de San Andrés)",
       "; forma: cruz vertical (cruz de San Jorge)", "; forma: cubo, punta arriba",
       "; forma: dos conos, punta con punta", "; forma: dos conos, base con base", "; forma: rombo",
       "; forma: dos conos (puntas arriba)", "; forma: dos conos (puntas abajo)",
       "; forma: escoba, punta arriba", "; forma: escoba, punta abajo", "; forma: bandera",
       "; forma: esfera sobre rombo", "; forma: cuadrado", "; forma: rectángulo horizontal",
       "; forma: rectángulo vertical", "; forma: trapecio, arriba", "; forma: trapecio, abajo",
       "; forma: triángulo, punta arriba", "; forma: triángulo, punta abajo", "; forma: círculo",
       "; forma: dos cruces verticales (una sobre otra)", ", en T",
       "; forma: triángulo punta arriba sobre un círculo", "; forma: cruz vertical sobre un círculo",
       "; forma: rombo sobre un círculo", "; forma: círculo sobre un triángulo punta arriba", "Other Info",
       "Sondas verticales"])

DE_STEM = ["weiss", "schwarz", "rot", "grün", "blau", "gelb", "grau", "braun", "bernsteinfarben", "violett",
           "orange", "magenta", "rosa"]
def de(ending):
    return [s + ending for s in DE_STEM]
DE = (["." , "Abkürzung:", "Feuer", "alle", "Sekunden", "sichtbar auf", "Meilen",
       "Festfeuer", "Nebelsignal", "Tagzeichen", "Toppzeichen", "-", "mit", "-", "-"]
      + de("es") + de("em") + de("e") + de("e") + de("es") + de("es") +
      ["Blitzfeuer", "Blinkfeuer", "Funkelfeuer", "schnelles Funkelfeuer", "ultraschnelles Funkelfeuer",
       "Gleichtaktfeuer", "unterbrochenes Feuer", "unterbrochenes Funkelfeuer",
       "unterbrochenes schnelles Funkelfeuer", "unterbrochenes ultraschnelles Funkelfeuer", "Morsefeuer",
       "Fest- und Blitzfeuer", "Blitz- und Blinkfeuer", "unterbrochenes Feuer mit Blitzen",
       "Fest- und Blinkfeuer", "unterbrochenes Wechselfeuer", "Blink-Wechselfeuer", "Blitz-Wechselfeuer",
       "Gruppen-Wechselfeuer", "Funkelfeuer mit Blink", "schnelles Funkelfeuer mit Blink",
       "ultraschnelles Funkelfeuer mit Blink", "Wechselfeuer", "Fest- und Blitz-Wechselfeuer",
       "einem Knall als", "einem Diaphon als", "einer Sirene als", "einem Nautophon als",
       "einer Zunge als", "einem Typhon als", "einer Glocke als", "einer Pfeife als", "einem Gong als",
       "einem Horn als",
       "Kardinaltonne", "Anlagentonne", "Warntonne", "Lateraltonne", "Ansteuerungstonne",
       "Sonderzeichen-Tonne", "Kardinalbake", "Warnbake", "Lateralbake", "Ansteuerungsbake",
       "Sonderzeichen-Bake", "Nord", "Ost", "Süd", "West",
       "Dalbe (Festmachen/Verholen)", "Deviationsdalbe (Festmachen/Verholen)", "Poller",
       "Festmachemauer (Festmachen/Verholen)", "Pfahl (Festmachen/Verholen)",
       "Kette/Draht (Festmachen/Verholen)", "Festmachetonne",
       "(Spitztonne)", "(Stumpftonne)", "(Form: Kugel)", "(Form: Bakentonne)", "(Form: Spiere)",
       "(Form: Fass)", "(Großtonne)", "(Eistonne)", "(Stange, Pfahl oder Stecken)", "(Pricke)",
       "(Form: Turm)", "(Form: Gittermast)", "(Form: Pfahl)", "(Form: Steinmal)", "(schwimmend)",
       "; Form: Kegel, Spitze oben", "; Form: Kegel, Spitze unten", "; Form: Kugel", "; Form: zwei Kugeln",
       "; Form: Zylinder", "; Form: Tafel", ", X-Form (Andreaskreuz)", "; Form: stehendes Kreuz",
       "; Form: Würfel, Spitze oben", "; Form: zwei Kegel, Spitze an Spitze",
       "; Form: zwei Kegel, Grund an Grund", "; Form: Raute", "; Form: zwei Kegel (Spitzen oben)",
       "; Form: zwei Kegel (Spitzen unten)", "; Form: Besen, Spitze oben", "; Form: Besen, Spitze unten",
       "; Form: Flagge", "; Form: Kugel über Raute", "; Form: Quadrat", "; Form: liegendes Rechteck",
       "; Form: stehendes Rechteck", "; Form: Trapez, oben", "; Form: Trapez, unten",
       "; Form: Dreieck, Spitze oben", "; Form: Dreieck, Spitze unten", "; Form: Kreis",
       "; Form: zwei stehende Kreuze (übereinander)", ", T-Form", "; Form: Dreieck Spitze oben über Kreis",
       "; Form: stehendes Kreuz über Kreis", "; Form: Raute über Kreis",
       "; Form: Kreis über Dreieck Spitze oben", "Other Info", "Senkrechte Lotungen"])

IT_F = ["bianca", "nera", "rossa", "verde", "blu", "gialla", "grigia", "marrone", "ambra", "viola", "arancione",
        "magenta", "rosa"]
IT_M = ["bianco", "nero", "rosso", "verde", "blu", "giallo", "grigio", "marrone", "ambra", "viola", "arancione",
        "magenta", "rosa"]
IT = (["." , "Descrizione abbreviata:", "luce", "periodo", "secondi", "portata", "miglia",
       "luce fissa", "segnale da nebbia", "segnale diurno", "miraglio", "-", "con", "e", "di"]
      + IT_F + IT_F + IT_F + IT_M + IT_M + IT_M +
      ["lampeggiante", "a lampi lunghi", "scintillante", "scintillante rapida", "scintillante ultrarapida",
       "isofase", "intermittente", "scintillante interrotta", "scintillante rapida interrotta",
       "scintillante ultrarapida interrotta", "in codice Morse", "fissa/lampeggiante",
       "lampeggiante/a lampi lunghi", "intermittente/lampeggiante", "fissa/a lampi lunghi",
       "intermittente alternata", "a lampi lunghi alternata", "a lampi alternata", "a gruppi alternata",
       "scintillante con lampo lungo", "scintillante rapida con lampo lungo",
       "scintillante ultrarapida con lampo lungo", "alternata", "fissa e a lampi alternata",
       "esplosivo", "diafono", "sirena", "nautofono", "ancia", "tifone", "campana", "fischio", "gong", "corno",
       "boa cardinale", "boa di installazione", "boa di pericolo", "boa laterale", "boa di acque sicure",
       "boa speciale", "meda cardinale", "meda di pericolo", "meda laterale", "meda di acque sicure",
       "meda speciale", "nord", "est", "sud", "ovest",
       "briccola (ormeggio/tonneggio)", "briccola di deviazione (ormeggio/tonneggio)", "bitta",
       "muro d'ormeggio (ormeggio/tonneggio)", "palo (ormeggio/tonneggio)",
       "catena/cavo (ormeggio/tonneggio)", "boa d'ormeggio",
       "(conica)", "(cilindrica)", "(forma: sferica)", "(forma: a castello)", "(forma: ad asta)",
       "(forma: a barile)", "(superboa)", "(boa da ghiaccio)", "(asta, palo o pertica)", "(frasca)",
       "(forma: torre)", "(forma: traliccio)", "(forma: palo)", "(forma: ometto)", "(galleggiante)",
       "; forma: cono, punta in alto", "; forma: cono, punta in basso", "; forma: sfera", "; forma: due sfere",
       "; forma: cilindro", "; forma: tavola", ", a X (croce di Sant'Andrea)",
       "; forma: croce diritta (croce di San Giorgio)", "; forma: cubo, punta in alto",
       "; forma: due coni, punta contro punta", "; forma: due coni, base contro base", "; forma: rombo",
       "; forma: due coni (punte in alto)", "; forma: due coni (punte in basso)",
       "; forma: scopa, punta in alto", "; forma: scopa, punta in basso", "; forma: bandiera",
       "; forma: sfera su rombo", "; forma: quadrato", "; forma: rettangolo orizzontale",
       "; forma: rettangolo verticale", "; forma: trapezio, in alto", "; forma: trapezio, in basso",
       "; forma: triangolo, punta in alto", "; forma: triangolo, punta in basso", "; forma: cerchio",
       "; forma: due croci diritte (una sull'altra)", ", a T",
       "; forma: triangolo punta in alto su un cerchio", "; forma: croce diritta su un cerchio",
       "; forma: rombo su un cerchio", "; forma: cerchio su un triangolo punta in alto", "Other Info",
       "Scandagli verticali"])

LANGUAGES = [("English", EN), ("French", FR), ("Spanish", ES), ("German", DE), ("Italian", IT)]
for _name, _rows in LANGUAGES:
    assert len(_rows) == 198, (_name, len(_rows))

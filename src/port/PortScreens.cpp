// The port's three option screens, the options menu's entries and their order, and the hit-blur
// checkbox of the video screen. Every text but the entry "Android" goes through L.
#include <array>
#include <string>
#include <string_view>

#include "Main/Session.h"
#include "port/Port.h"
#include "port/PortMenu.h"

namespace grim {

namespace {

using T = MenuItemTypes;
using Fields = std::initializer_list<std::pair<std::string_view, Value>>;

// A text in the order of L's arguments: English, Russian, German, French, Italian, Spanish, Czech,
// Polish.
using Tr = std::array<std::string_view, 8>;

// The description of RenderScale, UIPercent, FsrWorld and FsrUi, the settings that wait for a
// restart. Every such text needs eight strings: a ninth fails to compile, but with seven the last
// one silently stays empty. A lost comma is just as quiet, since C++ joins neighbouring literals,
// so two languages merge and the later ones move up a place.
constexpr Tr kRestart = {"Takes effect after the game restarts", "Вступит в силу после перезапуска игры",
                         "Wirkt nach einem Neustart des Spiels", "Prend effet au redémarrage du jeu",
                         "Ha effetto al riavvio del gioco",      "Se aplica al reiniciar el juego",
                         "Projeví se po restartu hry",           "Działa po ponownym uruchomieniu gry"};
// Item sets desc on every item, so GyroMode, GyroSensitivity and Cheats, which have no description
// of their own, pass this.
constexpr Tr kNone = {"", "", "", "", "", "", "", ""};
// The label of code 0 in GyroMode and in the weapon button's Tap choice. The description of FpsCap
// spells out the same word in each language, so a new wording here has to be carried over there.
constexpr Tr kOff = {"Off", "Нет", "Aus", "Désactivé", "No", "No", "Vypnuto", "Wył."};
// FovChoice shows this for the value 0. The descriptions of PlayerFov and WeaponFov begin with the
// same word in each language, so the label and those texts have to change together.
constexpr Tr kDefault = {"Default",     "По умолчанию",   "Standard", "Par défaut",
                         "Predefinito", "Predeterminado", "Výchozí",  "Domyślne"};

// The save prefix: the screen's items into Cfg, the settings to the host, the configuration saved.
constexpr std::string_view kSavePrefix = "GrimMenu:ApplySettings(); PortMenu:Apply(); Cfg:Save(); ";

// Builds a menu action that saves first and then runs step. Leave("PortMenu:Send('restart')")
// gives "GrimMenu:ApplySettings(); PortMenu:Apply(); Cfg:Save(); PortMenu:Send('restart')". The
// prefix ends in "; ", so step starts a new statement and must not bring its own separator in
// front. Every back action and every button of the three port screens goes through here, so no way
// out that is defined here skips the save.
std::string Leave(std::string_view step) {
    return std::string(kSavePrefix) + std::string(step);
}

// Turns short calls into MenuScreen and MenuItem tables. Screen opens a screen; Slider, Box,
// Choice and Button fill in the fields of their kind and pass through Item, while FovChoice and
// CodeChoice first build lists and then call Choice. It keeps nothing between calls, so one
// builder serves all screens.
class ScreenBuilder {
public:
    // The builder only borrows port and menu, so both must outlive it. The functions at the end of
    // the file create it on the stack for a single call.
    ScreenBuilder(CPortMenu& port, CGrimMenu& menu) : port_(port), menu_(menu) {}

    // Spreads the array over L's eight arguments, so the order inside a Tr must be L's order. The
    // result is a std::string made when the item is built; the item keeps that one string and not
    // the eight.
    std::string L(const Tr& t) const { return port_.L(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]); }

    // Creates a screen with the look the port's screens share and registers it while it is still
    // empty; the caller adds the items afterwards through the returned reference.
    MenuScreen& Screen(std::string name, std::string backAction, bool sliders) {
        auto sc = std::make_shared<MenuScreen>(std::move(name));
        // Both frame lists have three entries, and entry by entry the start lies below the end:
        // 120 and 180, 243 and 267, 268 and 291. Change them as pairs.
        sc->Set("bgStartFrame", Value::List({120, 243, 268}));
        sc->Set("bgEndFrame", Value::List({180, 267, 291}));
        sc->Set("fontBigSize", 30);
        // Left out for a screen without sliders, such as PortWeaponOptions, which passes false.
        if (sliders) sc->Set("sliderWidth", 300);
        sc->Set("backAction", std::move(backAction));
        menu_.AddScreen(sc);
        // The local shared pointer ends here, so the reference is good only as long as menu_ holds
        // the screen. Use it to fill the screen right away and do not store it.
        return *sc;
    }
    // The common path of all items with a text. The argument more carries the fields that only one
    // kind of item has. It is an initializer list, which merely points at an array that dies with
    // the calling statement, so it has to be used up here and never kept.
    MenuItem& Item(MenuScreen& sc, std::string name, int type, const Tr& text, const Tr& desc, double x, double y,
                   Fields more = {}) {
        MenuItem& it = sc.items->Set(std::move(name), MakeItem(type, more));
        // These four are set after MakeItem has taken over more, so an entry for text, desc, x or
        // y in more would lose against the arguments.
        it.Set("text", L(text));
        it.Set("desc", L(desc));
        it.Set("x", x);
        it.Set("y", y);
        return it;
    }
    // A number between lo and hi, written to the Cfg entry called option. The item's name and its
    // option are separate keys: GyroSensitivity, for instance, edits PortGyroPct.
    MenuItem& Slider(MenuScreen& sc, std::string name, const Tr& text, const Tr& desc, std::string_view option,
                     double lo, double hi, double y) {
        return Item(sc, std::move(name), T::Slider, text, desc, 140, y,
                    {{"option", std::string(option)}, {"minValue", lo}, {"maxValue", hi}, {"action", ""}});
    }
    // A checkbox whose option holds true or false. It passes -1 for x, so two boxes in one row
    // differ only in align: FsrWorld with Left and FsrUi with Right share y 200.
    MenuItem& Box(MenuScreen& sc, std::string name, const Tr& text, const Tr& desc, std::string_view option, double y,
                  int align) {
        return Item(sc, std::move(name), T::Checkbox, text, desc, -1, y,
                    {{"option", std::string(option)},
                     {"valueOn", true},
                     {"valueOff", false},
                     {"align", align},
                     {"action", ""}});
    }
    // The lists values and shown belong together by index: the entry shown at a position stands
    // for the value at the same position. They must have the same length and order; FovChoice and
    // CodeChoice ensure this by adding to both in the same loop pass.
    MenuItem& Choice(MenuScreen& sc, std::string name, const Tr& text, const Tr& desc, std::string_view option,
                     Value values, Value shown, double y) {
        return Item(sc, std::move(name), T::TextButtonEx, text, desc, -1, y,
                    {{"option", std::string(option)},
                     {"values", std::move(values)},
                     {"visible", std::move(shown)},
                     {"align", MenuAlign::Left},
                     {"action", ""}});
    }
    // A choice of numbers, "Default" for 0 and the number itself otherwise.
    MenuItem& FovChoice(MenuScreen& sc, std::string name, const Tr& text, const Tr& desc, std::string_view option,
                        std::initializer_list<int> degrees, double y) {
        // With degrees {0, 60, 70} the loop gives the values 0, 60, 70 and the labels "Default",
        // "60", "70". The option therefore stores the degrees themselves and not a position, so
        // entries can be added or reordered without changing what a saved number means.
        Value values = Value::NewTable(), shown = Value::NewTable();
        for (int d : degrees) {
            values.AsTable()->list.push_back(d);
            shown.AsTable()->list.push_back(d == 0 ? L(kDefault) : std::to_string(d));
        }
        return Choice(sc, std::move(name), text, desc, option, std::move(values), std::move(shown), y);
    }
    // A choice of the codes 0, 1, ... with their labels.
    MenuItem& CodeChoice(MenuScreen& sc, std::string name, const Tr& text, const Tr& desc, std::string_view option,
                         std::initializer_list<Tr> labels, double y) {
        // The position of a label is the number that gets saved. For Tap, Off is 0, Last weapon 1
        // and Next weapon 2. A label put in the middle shifts the codes after it and changes the
        // meaning of settings already saved, so new ones belong at the end.
        Value values = Value::NewTable(), shown = Value::NewTable();
        int code = 0;
        for (const Tr& l : labels) {
            // The code is stored before it is raised, which makes the first label 0. Both lists
            // grow by one here, which keeps them in step.
            values.AsTable()->list.push_back(code++);
            shown.AsTable()->list.push_back(L(l));
        }
        return Choice(sc, std::move(name), text, desc, option, std::move(values), std::move(shown), y);
    }
    // A button edits no option; it only runs action. Callers that leave the screen wrap their
    // action in Leave, because nothing is added to it here.
    MenuItem& Button(MenuScreen& sc, std::string name, const Tr& text, const Tr& desc, double x, double y,
                     std::string action, std::optional<int> align = std::nullopt) {
        MenuItem& it = Item(sc, std::move(name), T::TextButton, text, desc, x, y, {{"action", std::move(action)}});
        // Without an argument the field is not set at all, which differs from setting it to Left.
        // Advanced and WeaponControls are built that way.
        if (align) it.Set("align", *align);
        return it;
    }
    // Bypasses Item because a border has neither text nor description. It needs no translation and
    // so no builder object, hence static.
    static void Border(MenuScreen& sc, std::string name, double x, double y, double w, double h) {
        sc.items->Set(std::move(name), MakeItem(T::Border, {{"x", x}, {"y", y}, {"width", w}, {"height", h}}));
    }

private:
    // References, not owners: the builder neither creates nor frees the menu objects.
    CPortMenu& port_;
    CGrimMenu& menu_;
};

// The first port screen, reached from the options menu. Its rows are placed by hand to fit the two
// borders. PictureBorder starts at y 80 and is 250 high, so it ends at 330 and holds the rows 105
// to 255. TouchBorder runs from 345 to 640 and holds the rows 360 to 590. Restart and Advanced sit
// below both at 655. A new row means moving the borders and everything under it.
void PortOptionsScreen(ScreenBuilder& b) {
    MenuScreen& sc = b.Screen("PortOptions", Leave("GrimMenu:ActivateScreen(OptionsMenu)"), true);
    ScreenBuilder::Border(sc, "PictureBorder", 100, 80, 824, 250);
    // Runs from 25 to 100, while UIPercent below runs from 100 to 150, so the two ranges meet only
    // at 100.
    b.Slider(sc, "RenderScale",
             {"World scale", "Масштаб мира", "Weltskalierung", "Échelle du monde", "Scala del mondo",
              "Escala del mundo", "Měřítko světa", "Skala świata"},
             kRestart, "PortRenderScale", 25, 100, 105);
    b.Slider(sc, "UIPercent",
             {"Interface", "Интерфейс", "Oberfläche", "Interface", "Interfaccia", "Interfaz", "Rozhraní", "Interfejs"},
             kRestart, "PortUIPercent", 100, 150, 150);
    // The two FSR switches are separate options: the world and the interface can each be turned on
    // without the other.
    b.Box(sc, "FsrWorld",
          {"FSR1: world", "FSR1: мир", "FSR1: Welt", "FSR1 : monde", "FSR1: mondo", "FSR1: mundo", "FSR1: svět",
           "FSR1: świat"},
          kRestart, "PortFsrWorld", 200, MenuAlign::Left);
    b.Box(sc, "FsrUi",
          {"FSR1: interface", "FSR1: интерфейс", "FSR1: Oberfläche", "FSR1 : interface", "FSR1: interfaccia",
           "FSR1: interfaz", "FSR1: rozhraní", "FSR1: interfejs"},
          kRestart, "PortFsrUi", 200, MenuAlign::Right);
    // Until Sync builds the frame-limit choices, the one value 0.
    b.Choice(sc, "FpsCap",
             {"Frame limit", "Ограничение кадров", "Bildratenlimit", "Limite d'images", "Limite fotogrammi",
              "Límite de fotogramas", "Limit snímků", "Limit klatek"},
             {"Highest frame rate; a faster screen does not raise it. Off: no limit, for benchmarks",
              "Наибольшая частота кадров; более быстрый экран её не повышает. Нет: без ограничения, для тестов",
              "Höchste Bildrate; ein schnellerer Bildschirm hebt sie nicht an. Aus: kein Limit, für Benchmarks",
              "Fréquence d'images maximale ; un écran plus rapide ne l'augmente pas. Désactivé : sans limite, pour "
              "les tests",
              "Frequenza massima; uno schermo più veloce non la alza. No: nessun limite, per i benchmark",
              "Tasa máxima de fotogramas; una pantalla más rápida no la sube. No: sin límite, para pruebas",
              "Nejvyšší snímková frekvence; rychlejší obrazovka ji nezvýší. Vypnuto: bez limitu, pro testy",
              "Najwyższa liczba klatek; szybszy ekran jej nie podnosi. Wył.: bez limitu, do testów"},
             "PortFpsCap", Value::List({0}),
             Value::List({b.L({"Follow screen", "Как экран", "Wie Bildschirm", "Suivre l'écran", "Segui lo schermo",
                               "Seguir la pantalla", "Podle obrazovky", "Jak ekran"})}),
             255);
    // Same x and width as PictureBorder, so both frames cover 100 to 924. With 345 against the
    // other's end at 330, 15 units stay free between them.
    ScreenBuilder::Border(sc, "TouchBorder", 100, 345, 824, 295);
    // The touch settings carry descriptions of their own instead of kRestart. They reach the host
    // through PortMenu:Apply in the action that leaves the screen.
    b.Box(sc, "TouchVisible",
          {"On-screen controls", "Экранное управление", "Bildschirmsteuerung", "Commandes à l'écran",
           "Comandi a schermo", "Controles en pantalla", "Ovládání na obrazovce", "Sterowanie ekranowe"},
          {"Touch controls during play", "Сенсорное управление во время игры", "Touch-Steuerung im Spiel",
           "Commandes tactiles en jeu", "Comandi touch durante il gioco", "Controles táctiles durante el juego",
           "Dotykové ovládání během hry", "Sterowanie dotykowe podczas gry"},
          "PortTouchVisible", 360, MenuAlign::Left);
    b.Box(sc, "TouchLeft",
          {"Left-handed", "Для левши", "Linkshänder", "Gaucher", "Mancino", "Zurdo", "Pro leváky", "Dla leworęcznych"},
          {"Mirrors the stick and the combat buttons", "Меняет местами стик и боевые кнопки",
           "Spiegelt Stick und Kampftasten", "Inverse le stick et les boutons de combat",
           "Specchia lo stick e i pulsanti di combattimento", "Refleja el stick y los botones de combate",
           "Zrcadlí páčku a bojová tlačítka", "Odbija drążek i przyciski walki"},
          "PortTouchLeft", 360, MenuAlign::Right);
    b.Slider(sc, "TouchLook",
             {"Look speed", "Скорость обзора", "Blickgeschwindigkeit", "Vitesse de visée", "Velocità visuale",
              "Velocidad de cámara", "Rychlost rozhledu", "Szybkość rozglądania"},
             {"How far the camera turns for a finger's drag", "Насколько поворачивается камера при движении пальца",
              "Wie weit die Kamera einem Fingerzug folgt", "Rotation de la caméra pour un glissement du doigt",
              "Quanto ruota la visuale trascinando il dito", "Cuánto gira la cámara al arrastrar el dedo",
              "Jak daleko se kamera otočí při tahu prstem", "Jak daleko obraca się kamera przy przeciągnięciu palcem"},
             "PortTouchLook", 20, 300, 410);
    // The range stops at 20, so this slider cannot bring the value down to 0. Doing without the
    // on-screen controls is the job of TouchVisible.
    b.Slider(sc, "TouchOpacity",
             {"Button look", "Вид кнопок", "Tastenaussehen", "Aspect des boutons", "Aspetto pulsanti",
              "Aspecto de botones", "Vzhled tlačítek", "Wygląd przycisków"},
             {"How solid the buttons are drawn", "Насколько непрозрачны кнопки",
              "Wie deckend die Tasten gezeichnet werden", "Opacité des boutons", "Opacità dei pulsanti",
              "Opacidad de los botones", "Jak neprůhledná jsou tlačítka", "Jak nieprzezroczyste są przyciski"},
             "PortTouchOpacity", 20, 100, 455);
    // One size for the combat buttons and the stick together. The size of a single control is set
    // in the editor that EditLayout opens.
    b.Slider(sc, "TouchScale",
             {"Button size", "Размер кнопок", "Tastengröße", "Taille des boutons", "Dimensione pulsanti",
              "Tamaño de botones", "Velikost tlačítek", "Rozmiar przycisków"},
             {"Size of the combat buttons and the stick", "Размер боевых кнопок и стика",
              "Größe der Kampftasten und des Sticks", "Taille des boutons de combat et du stick",
              "Dimensione dei pulsanti di combattimento e dello stick", "Tamaño de los botones de combate y del stick",
              "Velikost bojových tlačítek a páčky", "Rozmiar przycisków walki i drążka"},
             "PortTouchScale", 65, 160, 500);
    // Shares the row at 545 with TouchStaticStick, this one on the left and the other on the
    // right. Moving one of them means moving both.
    b.Box(sc, "TouchInvertY",
          {"Invert look", "Инверсия обзора", "Blick umkehren", "Inverser la visée", "Inverti visuale",
           "Invertir cámara", "Obrátit rozhled", "Odwróć rozglądanie"},
          {"A drag up looks down", "Движение вверх — взгляд вниз", "Ein Zug nach oben blickt nach unten",
           "Glisser vers le haut regarde en bas", "Trascinare in su guarda in giù", "Arrastrar hacia arriba mira abajo",
           "Tah nahoru se dívá dolů", "Przeciągnięcie w górę patrzy w dół"},
          "PortTouchInvertY", 545, MenuAlign::Left);
    b.Box(sc, "TouchStaticStick",
          {"Fixed stick", "Неподвижный стик", "Fester Stick", "Stick fixe", "Stick fisso", "Stick fijo", "Pevná páčka",
           "Stały drążek"},
          {"The stick stays where it is drawn instead of following the thumb",
           "Стик остаётся на месте и не следует за пальцем",
           "Der Stick bleibt an seinem Platz, statt dem Daumen zu folgen",
           "Le stick reste en place au lieu de suivre le pouce", "Lo stick resta dov'è invece di seguire il pollice",
           "El stick se queda en su sitio en vez de seguir al pulgar", "Páčka zůstává na místě a nesleduje palec",
           "Drążek zostaje na miejscu zamiast podążać za kciukiem"},
          "PortTouchStaticStick", 545, MenuAlign::Right);
    // The left half of the row at 590; the right half is not a box but the button EditLayout.
    b.Box(sc, "TouchAcceleration",
          {"Look acceleration", "Ускорение обзора", "Blickbeschleunigung", "Accélération de la visée",
           "Accelerazione visuale", "Aceleración de cámara", "Zrychlení rozhledu", "Przyspieszenie rozglądania"},
          {"A quick swipe turns further than a slow one", "Быстрый свайп поворачивает дальше медленного",
           "Ein schnelles Wischen dreht weiter als ein langsames", "Un glissement rapide tourne plus loin qu'un lent",
           "Uno scorrimento veloce ruota più di uno lento", "Un deslizamiento rápido gira más que uno lento",
           "Rychlé přejetí otočí dál než pomalé", "Szybkie przesunięcie obraca dalej niż wolne"},
          "PortTouchAcceleration", 590, MenuAlign::Left);
    // Saves before it sends edit_layout, so a button size or opacity just changed on this screen
    // is already in Cfg and with the host when the request for the editor goes out.
    b.Button(sc, "EditLayout",
             {"Arrange buttons", "Расставить кнопки", "Tasten anordnen", "Disposer les boutons", "Disponi pulsanti",
              "Colocar botones", "Rozmístit tlačítka", "Rozmieść przyciski"},
             {"Move, resize and set the opacity of each touch control",
              "Перемещение, размер и прозрачность каждого элемента управления",
              "Jedes Touch-Element verschieben, skalieren und seine Deckkraft setzen",
              "Déplacer, redimensionner et régler l'opacité de chaque commande",
              "Sposta, ridimensiona e regola l'opacità di ogni comando",
              "Mover, redimensionar y ajustar la opacidad de cada control",
              "Přesun, velikost a průhlednost každého ovládacího prvku",
              "Przesuń, zmień rozmiar i przezroczystość każdego elementu"},
             -1, 590, Leave("PortMenu:Send('edit_layout')"), MenuAlign::Right);
    // The save in front matters most here: the scales and FSR take effect only after a restart, so
    // the new values must be in the saved configuration before the game goes down. At x 925 with
    // Right it lines up with the right edge of the borders, 100 + 824 = 924.
    b.Button(
        sc, "Restart",
        {"Restart the game", "Перезапустить игру", "Spiel neu starten", "Redémarrer le jeu", "Riavvia il gioco",
         "Reiniciar el juego", "Restartovat hru", "Uruchom grę ponownie"},
        {"Applies scales and FSR. Unsaved progress is lost.",
         "Применяет масштабы и FSR. Несохранённый прогресс будет потерян.",
         "Übernimmt Skalierung und FSR. Ungespeicherter Fortschritt geht verloren.",
         "Applique les échelles et le FSR. La progression non sauvegardée est perdue.",
         "Applica scale e FSR. I progressi non salvati vanno persi.",
         "Aplica escalas y FSR. Se pierde el progreso no guardado.",
         "Použije měřítka a FSR. Neuložený postup se ztratí.", "Stosuje skale i FSR. Niezapisany postęp przepada."},
        925, 655, Leave("PortMenu:Send('restart')"), MenuAlign::Right);
    // Going deeper saves as well, so changes on this screen are kept even if the player does not
    // come back through it.
    b.Button(
        sc, "Advanced",
        {"More settings", "Другие настройки", "Weitere Einstellungen", "Plus de réglages", "Altre impostazioni",
         "Más ajustes", "Další nastavení", "Więcej ustawień"},
        {"HUD, field of view, gyro, cheats and weapon switching", "HUD, поле зрения, гироскоп, читы и смена оружия",
         "HUD, Sichtfeld, Gyro, Cheats und Waffenwechsel",
         "HUD, champ de vision, gyroscope, triches et changement d'arme",
         "HUD, campo visivo, giroscopio, trucchi e cambio arma",
         "HUD, campo de visión, giroscopio, trucos y cambio de arma",
         "HUD, zorné pole, gyroskop, cheaty a přepínání zbraní", "HUD, pole widzenia, żyroskop, kody i zmiana broni"},
        -1, 655, Leave("GrimMenu:ActivateScreen(PortAdvancedOptions)"));
}

// The second level. The back action of each port screen leads one step up: PortWeaponOptions to
// this one, this one to PortOptions, and that to OptionsMenu. The seven rows are 60 apart, from
// 125 to 485.
void PortAdvancedScreen(ScreenBuilder& b) {
    MenuScreen& sc = b.Screen("PortAdvancedOptions", Leave("GrimMenu:ActivateScreen(PortOptions)"), true);
    // Concerns the HUD during play and has its own range, 65 to 140. It is a different option from
    // UIPercent, which scales the interface and waits for a restart.
    b.Slider(sc, "HudScale",
             {"HUD size", "Размер HUD", "HUD-Größe", "Taille du HUD", "Dimensione HUD", "Tamaño del HUD",
              "Velikost HUD", "Rozmiar HUD"},
             {"Size of the gameplay HUD", "Размер игрового HUD", "Größe des Spiel-HUD", "Taille du HUD en jeu",
              "Dimensione dell'HUD di gioco", "Tamaño del HUD de juego", "Velikost herního HUD", "Rozmiar HUD w grze"},
             "PortHudScale", 65, 140, 125);
    // The list has both 0 and 95. The description gives 95 degrees as the game's original view,
    // yet the two are stored as different values: "Default" saves 0, and choosing 95 saves 95.
    b.FovChoice(
        sc, "PlayerFov",
        {"Player field of view", "Поле зрения игрока", "Sichtfeld des Spielers", "Champ de vision du joueur",
         "Campo visivo del giocatore", "Campo de visión del jugador", "Zorné pole hráče", "Pole widzenia gracza"},
        {"Default keeps the game's original 95 degree view", "По умолчанию — исходные 95 градусов игры",
         "Standard behält die ursprünglichen 95 Grad des Spiels", "Par défaut garde la vue d'origine de 95 degrés",
         "Predefinito mantiene la visuale originale di 95 gradi",
         "Predeterminado mantiene la vista original de 95 grados", "Výchozí ponechá původní pohled hry 95 stupňů",
         "Domyślne zachowuje oryginalny widok gry 95 stopni"},
        "PortPlayerFov", {0, 60, 70, 80, 90, 95, 100, 110, 120, 130}, 185);
    // The steps differ from PlayerFov's: tens from 45 to 115 and then 130. The description names
    // no number for the original weapon view, so none can be read off this list.
    b.FovChoice(
        sc, "WeaponFov",
        {"Weapon field of view", "Поле зрения оружия", "Sichtfeld der Waffe", "Champ de vision de l'arme",
         "Campo visivo dell'arma", "Campo de visión del arma", "Zorné pole zbraně", "Pole widzenia broni"},
        {"Default keeps the game's original weapon view", "По умолчанию — исходный вид оружия",
         "Standard behält die ursprüngliche Waffenansicht", "Par défaut garde la vue d'origine de l'arme",
         "Predefinito mantiene la visuale originale dell'arma", "Predeterminado mantiene la vista original del arma",
         "Výchozí ponechá původní pohled na zbraň", "Domyślne zachowuje oryginalny widok broni"},
        "PortWeaponFov", {0, 45, 55, 65, 75, 85, 95, 105, 115, 130}, 245);
    // The saved codes are Off 0, Aim 1, Fire 2, Aim or fire 3 and Always 4. Whatever reads
    // PortGyroMode has to use the same numbers.
    b.CodeChoice(sc, "GyroMode",
                 {"Gyroscope", "Гироскоп", "Gyroskop", "Gyroscope", "Giroscopio", "Giroscopio", "Gyroskop", "Żyroskop"},
                 kNone, "PortGyroMode",
                 {kOff,
                  {"Aim", "Прицел", "Zielen", "Visée", "Mira", "Apuntar", "Míření", "Celowanie"},
                  {"Fire", "Огонь", "Feuern", "Tir", "Fuoco", "Disparo", "Střelba", "Strzał"},
                  {"Aim or fire", "Прицел или огонь", "Zielen oder Feuern", "Visée ou tir", "Mira o fuoco",
                   "Apuntar o disparo", "Míření nebo střelba", "Celowanie lub strzał"},
                  {"Always", "Всегда", "Immer", "Toujours", "Sempre", "Siempre", "Vždy", "Zawsze"}},
                 305);
    // Starts at 10, so sensitivity cannot be set to 0; turning the gyroscope off is done with
    // GyroMode.
    b.Slider(
        sc, "GyroSensitivity",
        {"Gyroscope sensitivity", "Чувствительность гироскопа", "Gyroskop-Empfindlichkeit", "Sensibilité du gyroscope",
         "Sensibilità giroscopio", "Sensibilidad del giroscopio", "Citlivost gyroskopu", "Czułość żyroskopu"},
        kNone, "PortGyroPct", 10, 300, 365);
    b.Box(sc, "Cheats",
          {"Enable cheats", "Включить читы", "Cheats aktivieren", "Activer les triches", "Attiva trucchi",
           "Activar trucos", "Povolit cheaty", "Włącz kody"},
          kNone, "PortCheats", 425, MenuAlign::Left);
    b.Button(
        sc, "WeaponControls",
        {"Weapon switching", "Смена оружия", "Waffenwechsel", "Changement d'arme", "Cambio arma", "Cambio de arma",
         "Přepínání zbraní", "Zmiana broni"},
        {"Choose what taps, holds and swipes do during play", "Что делают нажатия, удержания и свайпы в игре",
         "Was Tippen, Halten und Wischen im Spiel tun", "Choisir l'effet des appuis, maintiens et glissements en jeu",
         "Scegli cosa fanno tocchi, pressioni e scorrimenti in gioco",
         "Elige qué hacen toques, pulsaciones y deslizamientos", "Co dělají klepnutí, podržení a přejetí ve hře",
         "Wybierz, co robią dotknięcia, przytrzymania i przesunięcia"},
        -1, 485, Leave("GrimMenu:ActivateScreen(PortWeaponOptions)"));
}

// The third level, without sliders. Tap, Wheel, Swipe and Buttons are four independent options;
// choosing one changes none of the others here, so they can be combined freely. The rows are 70
// apart, from 145 to 355.
void PortWeaponScreen(ScreenBuilder& b) {
    MenuScreen& sc = b.Screen("PortWeaponOptions", Leave("GrimMenu:ActivateScreen(PortAdvancedOptions)"), false);
    // Last weapon needs a weapon used before the current one. Until there is one, a tap moves
    // forward as Next weapon does, which is what the description tells the player. It quotes the
    // label of code 1, so both should be reworded together.
    b.CodeChoice(
        sc, "Tap",
        {"Tap weapon button", "Нажатие кнопки оружия", "Waffentaste antippen", "Appui sur le bouton d'arme",
         "Tocco pulsante arma", "Toque del botón de arma", "Klepnutí na tlačítko zbraně", "Dotknięcie przycisku broni"},
        {"Last weapon cycles forward until you have used a second weapon",
         "Прошлое оружие листает вперёд, пока не использовано второе",
         "Letzte Waffe blättert vorwärts, bis eine zweite Waffe benutzt wurde",
         "Arme précédente avance tant qu'une seconde arme n'a pas servi",
         "Ultima arma scorre avanti finché non usi una seconda arma",
         "Última arma avanza hasta que uses una segunda arma", "Poslední zbraň listuje vpřed, dokud nepoužijete druhou",
         "Ostatnia broń przełącza dalej, dopóki nie użyjesz drugiej"},
        "PortWeaponTap",
        {kOff,
         {"Last weapon", "Прошлое оружие", "Letzte Waffe", "Arme précédente", "Ultima arma", "Última arma",
          "Poslední zbraň", "Ostatnia broń"},
         {"Next weapon", "Следующее оружие", "Nächste Waffe", "Arme suivante", "Arma successiva", "Arma siguiente",
          "Další zbraň", "Następna broń"}},
        145);
    // Uses the same weapon button as Tap but reacts to holding it, so a tap action and the wheel
    // can both be on.
    b.Box(sc, "Wheel",
          {"Hold for weapon wheel", "Удержание — колесо оружия", "Halten für Waffenrad",
           "Maintenir pour la roue d'armes", "Tieni premuto per la ruota armi", "Mantener para rueda de armas",
           "Podržet pro kolo zbraní", "Przytrzymaj dla koła broni"},
          {"Hold the weapon button, slide to a slot and lift. Release in the centre to cancel.",
           "Удерживайте кнопку оружия, сдвиньте к ячейке и отпустите. Отпустите в центре для отмены.",
           "Waffentaste halten, zu einem Platz gleiten und loslassen. In der Mitte loslassen bricht ab.",
           "Maintenez le bouton d'arme, glissez vers un emplacement et relâchez. Relâchez au centre pour annuler.",
           "Tieni premuto il pulsante arma, scorri a uno slot e rilascia. Rilascia al centro per annullare.",
           "Mantén el botón de arma, desliza a una ranura y suelta. Suelta en el centro para cancelar.",
           "Podržte tlačítko zbraně, posuňte na pozici a pusťte. Puštění uprostřed zruší volbu.",
           "Przytrzymaj przycisk broni, przesuń na miejsce i puść. Puść na środku, by anulować."},
          "PortWeaponWheel", 215, MenuAlign::Left);
    // Several of these descriptions are split over two source lines. The two pieces form one
    // string, so there must be no comma between them, and the first piece has to end with a space.
    b.Box(sc, "Swipe",
          {"Swipe to switch", "Свайп для смены", "Wischen zum Wechseln", "Glisser pour changer", "Scorri per cambiare",
           "Deslizar para cambiar", "Přejetím přepnout", "Przesuń, by zmienić"},
          {"Swipe left for the previous weapon or right for the next on the weapon button or ammo display",
           "Свайп влево — предыдущее оружие, вправо — следующее, на кнопке оружия или счётчике патронов",
           "Nach links wischen für die vorige, nach rechts für die nächste Waffe, auf der Waffentaste oder der "
           "Munitionsanzeige",
           "Glissez à gauche pour l'arme précédente ou à droite pour la suivante, sur le bouton d'arme ou l'affichage "
           "des munitions",
           "Scorri a sinistra per l'arma precedente o a destra per la successiva, sul pulsante arma o sul contatore "
           "munizioni",
           "Desliza a la izquierda para el arma anterior o a la derecha para la siguiente, en el botón de arma o el "
           "contador de munición",
           "Přejetím doleva předchozí zbraň, doprava další, na tlačítku zbraně nebo ukazateli munice",
           "Przesuń w lewo dla poprzedniej broni lub w prawo dla następnej, na przycisku broni lub liczniku amunicji"},
          "PortWeaponSwipe", 285, MenuAlign::Left);
    // Only shows or hides the buttons; their place comes from the layout editor. The description
    // quotes the title of the EditLayout button in every language, so a new title there must be
    // repeated here.
    b.Box(sc, "Buttons",
          {"Previous / next buttons", "Кнопки назад / вперёд", "Tasten vorige / nächste", "Boutons précédent / suivant",
           "Pulsanti precedente / successivo", "Botones anterior / siguiente", "Tlačítka předchozí / další",
           "Przyciski poprzednia / następna"},
          {"Show the cycle buttons placed in Arrange buttons",
           "Показывать кнопки переключения, расставленные в «Расставить кнопки»",
           "Zeigt die unter Tasten anordnen platzierten Wechseltasten",
           "Affiche les boutons de défilement placés dans Disposer les boutons",
           "Mostra i pulsanti di scorrimento posizionati in Disponi pulsanti",
           "Muestra los botones de ciclo colocados en Colocar botones",
           "Zobrazí přepínací tlačítka umístěná v Rozmístit tlačítka",
           "Pokazuje przyciski przełączania ustawione w Rozmieść przyciski"},
          "PortWeaponButtons", 355, MenuAlign::Left);
}

// The options menu's entries "Android" and, with a stock credits screen, "Credits".
void OptionsEntries(ScreenBuilder& b, CGrimMenu& menu) {
    // The stock OptionsMenu must already be in the menu at this point, because its items are used
    // right away without a test. VideoOptions and CreditsMenu, by contrast, are looked for and may
    // be absent.
    const MenuScreenRef options = menu.FindScreen("OptionsMenu");
    // Sync runs before the screen is activated, because it builds the choices of FpsCap, which
    // until then offers a single entry. The item's key and the screen it opens are both called
    // PortOptions but live in different tables. It gets no y here; the loop below places it.
    MenuItem& android = options->items->Set(
        "PortOptions", MakeItem(T::TextButton, {{"text", "Android"},
                                                {"action", "PortMenu:Sync(); GrimMenu:ActivateScreen(PortOptions)"}}));
    android.Set("desc", b.L({"Port settings: picture, frame rate, touch controls",
                             "Настройки порта: изображение, частота кадров, сенсорное управление",
                             "Port-Einstellungen: Bild, Bildrate, Touch-Steuerung",
                             "Réglages du portage : image, fréquence d'images, commandes tactiles",
                             "Impostazioni del port: immagine, frequenza, comandi touch",
                             "Ajustes del port: imagen, fotogramas, controles táctiles",
                             "Nastavení portu: obraz, snímková frekvence, dotykové ovládání",
                             "Ustawienia portu: obraz, klatki, sterowanie dotykowe"}));
    // Without a CreditsMenu screen the button would have nothing to open, so it is not added.
    if (menu.FindScreen("CreditsMenu")) {
        MenuItem& credits = options->items->Set(
            "Credits", MakeItem(T::TextButton, {{"action", "GrimMenu:ActivateScreen(CreditsMenu)"}}));
        credits.Set("text", b.L({"Credits", "Авторы", "Mitwirkende", "Crédits", "Riconoscimenti", "Créditos", "Tvůrci",
                                 "Twórcy"}));
        credits.Set("desc", b.L({"Credits and developers", "Авторы и разработчики", "Mitwirkende und Entwickler",
                                 "Crédits et développeurs", "Riconoscimenti e sviluppatori",
                                 "Créditos y desarrolladores", "Tvůrci a vývojáři", "Twórcy i deweloperzy"}));
    }
    // The fixed order, 80 apart from 170; a missing entry leaves no gap.
    double y = 170;
    // Must come after both entries have been set, since a name not found is skipped. With all six
    // present the rows are 170, 250, 330, 410, 490 and 570. If ConfigureHUD is missing,
    // SoundOptions moves up to 250 and the last row is 490. Entries not named here keep their own
    // y, so a further one could land on one of these rows.
    for (std::string_view name :
         {"ConfigureControls", "ConfigureHUD", "SoundOptions", "VideoOptions", "PortOptions", "Credits"}) {
        MenuItem* entry = options->items->Find(name);
        if (!entry) continue;
        // Only y is changed; the text, action and alignment of the stock entries stay as they are.
        entry->Set("y", y);
        y += 80;
    }
}

// "Hit blur" in the video screen's advanced tab, once.
void HitBlurCheckbox(ScreenBuilder& b, CGrimMenu& menu) {
    // The reference held in video keeps the screen alive while the plain pointer tab points into
    // it.
    const MenuScreenRef video = menu.FindScreen("VideoOptions");
    MenuItem* tab = video && video->items ? video->items->Find("AdvancedTab") : nullptr;
    // Returns without a change when the screen, its items or the tab is missing, or when the tab
    // is of another type. The Has test makes repeated calls harmless: the second one finds the box
    // from the first and leaves it as it is.
    if (!tab || tab->Type() != T::TabGroup || tab->items.Has("PortDamageBlur")) return;
    // Built directly and not with Box, because Box adds to the items of a screen and this one goes
    // into the items of a tab. The fields match those of Box, so a change to Box's fields probably
    // belongs here too. The y of 542 is fixed and does not move with the tab's other items.
    MenuItem& box = tab->items.Set("PortDamageBlur", MakeItem(T::Checkbox, {{"option", "PortDamageBlur"},
                                                                            {"valueOn", true},
                                                                            {"valueOff", false},
                                                                            {"x", -1},
                                                                            {"y", 542},
                                                                            {"align", MenuAlign::Left},
                                                                            {"action", ""}}));
    box.Set("text", b.L({"Hit blur", "Размытие при ударе", "Trefferunschärfe", "Flou d’impact", "Sfocatura colpo",
                         "Desenfoque al recibir daño", "Rozmazání při zásahu", "Rozmycie przy trafieniu"}));
    box.Set("desc", b.L({"Blurs the picture when a monster hits you; it costs frame rate",
                         "Размывает изображение при ударе монстра; снижает частоту кадров",
                         "Verwischt das Bild, wenn ein Monster trifft; kostet Bildrate",
                         "Floute l’image quand un monstre vous frappe ; coûte des images par seconde",
                         "Sfoca l'immagine quando un mostro ti colpisce; riduce la frequenza",
                         "Desenfoca la imagen cuando un monstruo te golpea; cuesta fotogramas",
                         "Rozmaže obraz při zásahu monstrem; stojí snímky",
                         "Rozmywa obraz, gdy trafi cię potwór; kosztuje klatki"}));
}

}  // namespace

// Separate from DefinePortScreens, which does not add this box, so the caller has to make both
// calls. It has an effect only once the video screen and its tab exist, and it may be called
// again. S.GrimMenu must be set.
void AddHitBlurCheckbox(Session& S, CPortMenu& port) {
    ScreenBuilder b(port, *S.GrimMenu);
    HitBlurCheckbox(b, *S.GrimMenu);
}

// Builds the three screens and then links them into the options menu. S is used only for
// S.GrimMenu, which must be set and already hold OptionsMenu.
void DefinePortScreens(Session& S, CPortMenu& port) {
    CGrimMenu& menu = *S.GrimMenu;
    // Can go away at the end of the function: the screens and items hold finished strings and
    // values and nothing that points back to the builder.
    ScreenBuilder b(port, menu);
    // The screens name each other only inside action strings, so PortOptions can mention
    // PortAdvancedOptions before that screen exists. All three have to be defined before the
    // player can use the buttons.
    PortOptionsScreen(b);
    PortAdvancedScreen(b);
    PortWeaponScreen(b);
    OptionsEntries(b, menu);
}

}  // namespace grim

// Application IDs: the numbers by which the game sets the texts of the movies' actors. Movies
// include this file and name the IDs in upper case.

// loading_message.ggm
#define LOADING_STEP_CAPTION 500
#define LOADING_CAPTION 501

// hud-menu.ggm: the title of a player's menu
#define MENU_TITLE 600

// player_status.ggm: the player's and the mountain's names and their labels
#define STATUS_PLAYER_NAME 601
#define STATUS_MOUNTAIN_NAME 602
#define STATUS_PLAYER_LABEL 603
#define STATUS_MOUNTAIN_LABEL 604

// hud.ggm: the heads-up display's score and its run time against the par time
#define HUD_SCORE 1000
#define HUD_TIMES 1001

// bonus.ggm: a bonus message's points and text
#define BONUS_POINTS 1010
#define BONUS_TEXT 1011

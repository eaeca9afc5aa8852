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

// runinfo_text.ggm: the run's name, description, vertical drop and the caption, its par time and
// best scores with their captions; runintro.ggm shows the caption too
#define RUN_NAME 400
#define RUN_DESCRIPTION 401
#define RUN_DROP 402
#define RUN_INFO_CAPTION 403
#define RUN_DROP_CAPTION 311

// scoresheet_text.ggm and runinfo_text.ggm: the times and best scores with their captions
#define SHEET_PAR_TIME 301
#define SHEET_RUN_TIME 302
#define SHEET_DIFFERENCE 303
#define SHEET_YOUR_HIGH 304
#define SHEET_LOCAL_HIGH 305
#define SHEET_LOCAL_HIGH_NAME 306
#define SHEET_PAR_CAPTION 309
#define SHEET_RUN_TIME_CAPTION 310
#define SHEET_YOUR_HIGH_CAPTION 312
#define SHEET_LOCAL_HIGH_CAPTION 313
#define SHEET_DIFFERENCE_CAPTION 314

// scoresheet.ggm: its caption
#define SCORESHEET_CAPTION 315

// credits.ggm: the rights notice under the credits
#define CREDITS_RIGHTS 1006

// attract.ggm: the four feature lines of the attract screen
#define ATTRACT_FEATURE1 1100
#define ATTRACT_FEATURE2 1101
#define ATTRACT_FEATURE3 1102
#define ATTRACT_FEATURE4 1103

// outro.ggm: the closing line and the web address shown as the game quits
#define OUTRO_CLOSING_LINE 1104
#define OUTRO_ADDRESS 1105

// vcr.ggm: the playback panel's fast-forward and rewind buttons (a mouse button held over them
// winds the recording) and the recording's player name
#define VCR_FAST_FORWARD 102
#define VCR_REWIND 103
#define VCR_PLAYER_NAME 110

// Application IDs: the numbers by which the game sets the texts of the movies' actors. Movies
// include this file and name the IDs in upper case.

// loading_message.ggm
#define LOADING_STEP_CAPTION 500
#define LOADING_CAPTION 501

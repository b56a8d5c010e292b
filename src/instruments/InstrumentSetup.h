#pragma once

class TMeter;
class TProgBar;

// The stored configuration of the velocity gauge and the progress bar graph.
void setupTarro(TMeter *meter);
void setupFortschritt(TProgBar *bar);

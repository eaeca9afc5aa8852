-- Run once Brenvale has loaded, before the default weather.
print("Welcome to Brenvale.")
